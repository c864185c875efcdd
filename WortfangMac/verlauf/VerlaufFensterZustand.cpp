/*
 * Keeps the history window's search text, selection and choice of text version in step with the
 * store. The entries stay in the store; the selection is just an id, looked up anew on each
 * request, so a deleted entry simply reads as no selection. User actions change these fields or
 * the store, and signals tell the view to read again.
 */
#include "verlauf/VerlaufFensterZustand.h"

#include "grund/Format.h"
#include "textregeln/Anzeigesprache.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/VerlaufAnzeige.h"

#include <QCoreApplication>

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("VerlaufFensterZustand", text);
}

} // namespace

VerlaufFensterZustand::VerlaufFensterZustand(MacVerlaufStore& store, QObject* parent)
    : QObject(parent)
    , m_store(&store)
{
    // The pane is brought up to date before the signals, so that listeners reading back see the
    // right version. The selection is announced although its id is unchanged, because the entry
    // behind it may have changed or gone.
    connect(&store, &MacVerlaufStore::eintraegeGeaendert, this, [this] {
        paneNachfuehren();
        Q_EMIT listeGeaendert();
        Q_EMIT auswahlGeaendert();
    });
}

void VerlaufFensterZustand::setSuchtext(const QString& text)
{
    if (m_suchtext == text)
        return;
    m_suchtext = text;
    Q_EMIT listeGeaendert();
}

QList<MacVerlaufEintrag> VerlaufFensterZustand::gefiltert() const
{
    if (!m_store)
        return {};
    if (m_suchtext.isEmpty())
        return m_store->eintraege();
    QList<MacVerlaufEintrag> liste;
    for (const MacVerlaufEintrag& e : m_store->eintraege()) {
        if (VerlaufAnzeige::trifft(e, m_suchtext))
            liste.append(e);
    }
    return liste;
}

// With no search text the filter lets everything through, so an empty list means an empty store.
// With a search text the second message appears even when the store itself is empty.
std::optional<VerlaufFensterZustand::Leer> VerlaufFensterZustand::leer() const
{
    if (!gefiltert().isEmpty())
        return std::nullopt;
    if (m_suchtext.isEmpty())
        return Leer{uebersetzt("Noch keine Diktate"), uebersetzt("Fertige Diktate erscheinen hier — roh und poliert.")};
    return Leer{uebersetzt("Keine Treffer"),
                formatiert(uebersetzt("Kein Rohtext enthält %1$@."), {Anzeigesprache::angefuehrt(m_suchtext)})};
}

void VerlaufFensterZustand::waehlen(const std::optional<QUuid>& id)
{
    if (m_auswahl == id)
        return;
    m_auswahl = id;
    paneNachfuehren();
    Q_EMIT auswahlGeaendert();
}

std::optional<MacVerlaufEintrag> VerlaufFensterZustand::ausgewaehlt() const
{
    if (!m_auswahl || !m_store)
        return std::nullopt;
    for (const MacVerlaufEintrag& e : m_store->eintraege()) {
        if (e.id == *m_auswahl)
            return e;
    }
    return std::nullopt;
}

void VerlaufFensterZustand::hoch()
{
    const QList<MacVerlaufEintrag> liste = gefiltert();
    if (liste.isEmpty())
        return;
    qsizetype stelle = -1;
    for (qsizetype i = 0; m_auswahl && i < liste.size(); ++i) {
        if (liste[i].id == *m_auswahl)
            stelle = i;
    }
    // Both -1 (nothing selected, or the selection filtered out) and 0 lead to the first entry;
    // index 2 leads to 1.
    waehlen(liste[stelle <= 0 ? 0 : stelle - 1].id);
}

void VerlaufFensterZustand::runter()
{
    const QList<MacVerlaufEintrag> liste = gefiltert();
    if (liste.isEmpty())
        return;
    qsizetype stelle = -1;
    for (qsizetype i = 0; m_auswahl && i < liste.size(); ++i) {
        if (liste[i].id == *m_auswahl)
            stelle = i;
    }
    // Without a visible selection this starts at the first entry. At the end it stays put: with
    // three entries, index 2 gives min(3, 2) = 2.
    waehlen(liste[stelle < 0 ? 0 : std::min(stelle + 1, liste.size() - 1)].id);
}

// Filters a copy of the list, hands it back and only then saves, so that the shortened list is
// what the store holds when it saves. Ids that no longer exist are ignored.
void VerlaufFensterZustand::entfernen(const QSet<QUuid>& kennungen)
{
    if (!m_store)
        return;
    QList<MacVerlaufEintrag> liste = m_store->eintraege();
    liste.removeIf([&](const MacVerlaufEintrag& e) { return kennungen.contains(e.id); });
    m_store->setEintraege(std::move(liste));
    m_store->sichern();
}

void VerlaufFensterZustand::loeschen(const QUuid& id)
{
    entfernen({id});
}

bool VerlaufFensterZustand::alleLoeschenMoeglich() const
{
    return m_store && !m_store->eintraege().isEmpty();
}

QString VerlaufFensterZustand::alleLoeschenText() const
{
    return formatiert(uebersetzt("Alle %lld Einträge werden entfernt. Das lässt sich nicht rückgängig machen."),
                      {qint64(m_store ? m_store->eintraege().size() : 0)});
}

QList<QUuid> VerlaufFensterZustand::alleKennungen() const
{
    QList<QUuid> kennungen;
    if (m_store) {
        for (const MacVerlaufEintrag& e : m_store->eintraege())
            kennungen.append(e.id);
    }
    return kennungen;
}

// Removes just the ids handed in, not whatever the store holds by now: if five ids were taken from
// `alleKennungen` and a sixth entry arrives before this call, the sixth stays.
void VerlaufFensterZustand::alleLoeschen(const QList<QUuid>& gezaehlt)
{
    entfernen(QSet<QUuid>(gezaehlt.cbegin(), gezaehlt.cend()));
}

void VerlaufFensterZustand::setZeigtPoliert(bool poliert)
{
    if (m_zeigtPoliert == poliert)
        return;
    m_zeigtPoliert = poliert;
    Q_EMIT zeigtPoliertGeaendert();
}

QString VerlaufFensterZustand::gezeigterText(const MacVerlaufEintrag& eintrag) const
{
    // The dereference relies on `fassungsTitel` giving a title only when a polished text exists.
    // Without one the raw text is shown, and the switch keeps its setting.
    return m_zeigtPoliert && VerlaufAnzeige::fassungsTitel(eintrag) ? *eintrag.poliert : eintrag.roh;
}

// Resets the switch to the polished version only when the pane goes from no entry to an entry.
// Moving from one entry straight to another keeps the version the user chose.
void VerlaufFensterZustand::paneNachfuehren()
{
    const bool hatEintrag = ausgewaehlt().has_value();
    if (hatEintrag && !m_paneHatteEintrag)
        setZeigtPoliert(true);
    m_paneHatteEintrag = hatEintrag;
}

void VerlaufFensterZustand::erneutPolierenAnfragen(const QUuid& id)
{
    // Selected first, because the signal carries no id. If the entry is already selected,
    // `waehlen` stays silent but the request still goes out.
    waehlen(id);
    Q_EMIT erneutPolierenAngefragt();
}

void VerlaufFensterZustand::wortKorrekturAnfragen(const QUuid& id)
{
    waehlen(id);
    Q_EMIT wortKorrekturAngefragt();
}

#include "moc_VerlaufFensterZustand.cpp"
