#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

// The dictation languages to choose from, by their German names, under a search field: the
// recognisers offer a few hundred languages with regions, far too many for a menu. Typing filters by
// name or tag ("österreich", "de-AT"); Up and Down move in the list, Return or a click chooses.
// The current language comes first and is marked; a search that finds none says so. As a popup it
// closes when a language is chosen, on Escape or on a click elsewhere. The set-up window and the
// settings both choose the language here. Main thread.
class SprachWahl : public QFrame {
    Q_OBJECT
public:
    static constexpr int breite = 300;
    static constexpr int hoehe = 320;

    // `kennungen` in the order to offer them (the current one first).
    SprachWahl(const QStringList& kennungen, const QString& aktuell, QWidget* parent = nullptr);

    // A popup below `anker` (kept on its screen), with the focus in the search field; it deletes
    // itself when it closes.
    static SprachWahl* aufklappen(QWidget* anker, const QStringList& kennungen, const QString& aktuell);

    QLineEdit* suchfeld() const { return m_suche; }
    QListView* liste() const { return m_liste; }
    // "Keine Sprache passt …", shown in place of the list while the search finds none.
    QLabel* keineTreffer() const { return m_keineTreffer; }
    // The tags the list shows now, in order; the one Return would choose.
    QStringList sichtbare() const;
    QString markierte() const;

Q_SIGNALS:
    void gewaehlt(const QString& kennung);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void filtern(const QString& text);
    void waehlen(const QModelIndex& index);

    QLineEdit* m_suche;
    QListView* m_liste;
    QLabel* m_keineTreffer;
    QStandardItemModel* m_modell;
    QSortFilterProxyModel* m_filter;
};
