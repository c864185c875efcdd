#pragma once

#include "verlauf/MacVerlaufStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The state and rules of one history window: the search text and the list it filters, the
// selection and the arrow keys, deleting one entry or all, which entry the detail pane shows and
// which of its versions, and the requests to open the pane's two popovers. The widget
// (verlauf/ansicht/MacVerlaufFenster) shows this and hands the user's actions back. Everything
// starts afresh with each window; the store is shared, so its changes show at once. Main thread.
class VerlaufFensterZustand : public QObject {
    Q_OBJECT
public:
    // What the list shows when it shows no entry.
    struct Leer {
        QString titel;
        QString text;
    };

    explicit VerlaufFensterZustand(MacVerlaufStore& store, QObject* parent = nullptr);

    MacVerlaufStore& store() const { return *m_store; }

    const QString& suchtext() const { return m_suchtext; }
    void setSuchtext(const QString& text);
    // The entries the list shows, in the store's order (newest first).
    QList<MacVerlaufEintrag> gefiltert() const;
    std::optional<Leer> leer() const;

    const std::optional<QUuid>& auswahlID() const { return m_auswahl; }
    void waehlen(const std::optional<QUuid>& id);
    // The entry the detail pane shows: the first of the store's whole list with the chosen id
    // (so a search that hides it in the list leaves it in the pane); none without.
    std::optional<MacVerlaufEintrag> ausgewaehlt() const;
    // The arrow keys of the list.
    void hoch();
    void runter();

    // Removes every entry with this id and saves; the selection stays as it is.
    void loeschen(const QUuid& id);
    bool alleLoeschenMoeglich() const;
    QString alleLoeschenText() const;
    // The whole history (not only the shown entries) as the question "Alle löschen" counts it.
    QList<QUuid> alleKennungen() const;
    // Removes the entries the question counted and saves; a dictation that arrived while it was
    // open stays.
    void alleLoeschen(const QList<QUuid>& gezaehlt);

    // The detail pane's version choice: the polished text rather than the raw one. It starts true
    // each time the pane shows an entry after showing none, and keeps its value while the
    // selection moves from entry to entry.
    bool zeigtPoliert() const { return m_zeigtPoliert; }
    void setZeigtPoliert(bool poliert);
    // The text the pane shows for an entry: the polished one when chosen and the pane offers it
    // (`VerlaufAnzeige::fassungsTitel`), else the raw one.
    QString gezeigterText(const MacVerlaufEintrag& eintrag) const;

    // The context menu's "Erneut polieren …" and "Wort korrigieren …": select the entry and ask the
    // pane to open its popover.
    void erneutPolierenAnfragen(const QUuid& id);
    void wortKorrekturAnfragen(const QUuid& id);

Q_SIGNALS:
    // The filtered list or its empty state changed (a search, the store).
    void listeGeaendert();
    void auswahlGeaendert();
    void zeigtPoliertGeaendert();
    void erneutPolierenAngefragt();
    void wortKorrekturAngefragt();

private:
    void paneNachfuehren();
    void entfernen(const QSet<QUuid>& kennungen);

    QPointer<MacVerlaufStore> m_store;
    QString m_suchtext;
    std::optional<QUuid> m_auswahl;
    bool m_zeigtPoliert = true;
    bool m_paneHatteEintrag = false;
};
