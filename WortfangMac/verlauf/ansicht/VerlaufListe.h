#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QStackedLayout;
class VerlaufFensterZustand;
class VerlaufListenModell;

// The list column of the history window: one row per shown entry (VerlaufZeilenMaler), or, when
// none is shown, the empty state with its symbol. A click selects; the up and down keys move the
// selection by the window's rules; the selected row scrolls into view; the context menu copies,
// re-polishes, corrects a word in or deletes one entry. The list background reaches every edge,
// with a 1-point line along the trailing edge. Main thread.
class VerlaufListe : public QWidget {
    Q_OBJECT
public:
    explicit VerlaufListe(VerlaufFensterZustand& zustand, QWidget* parent = nullptr);

    QListView* ansicht() const { return m_ansicht; }
    VerlaufListenModell* modell() const { return m_modell; }
    // The context menu of a row, as it would open now (tests look at it without opening it).
    QMenu* kontextmenue(int zeile);
    QLabel* leerTitel() const { return m_leerTitel; }
    QLabel* leerText() const { return m_leerText; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void listeZeigen();
    void auswahlZeigen();

    VerlaufFensterZustand& m_zustand;
    VerlaufListenModell* m_modell;
    QListView* m_ansicht;
    QWidget* m_leer;
    QLabel* m_leerTitel;
    QLabel* m_leerText;
    QStackedLayout* m_stapel;
    bool m_gleicheAb = false;
};
