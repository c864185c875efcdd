/*
 * Runs a stored raw text through the polish again and writes the result back to the history only
 * if the polish reports success. The work happens in a coroutine that holds its own copies and
 * guarded pointers, so it can outlive the object that started it. The object itself carries the
 * user's choices and what a view shows, a running flag and an error text, both announced by
 * signals.
 */
#include "verlauf/ErneutPolieren.h"

#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "textregeln/Anzeigesprache.h"
#include "textregeln/Steuerzeichen.h"
#include "verlauf/MacVerlaufStore.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("ErneutPolieren", text);
}

} // namespace

ErneutPolieren::Politur ErneutPolieren::standardPolitur()
{
    return [](QString text, DictationMode modus, MacPolitur weg, QString sprache) {
        return MacPolitur::polieren(std::move(text), modus, std::nullopt, weg, std::move(sprache));
    };
}

// The language and mode are read from m_eintrag, not from the parameter, which has been moved from
// by then; this relies on m_eintrag being declared before them.
ErneutPolieren::ErneutPolieren(MacVerlaufEintrag eintrag, MacVerlaufStore& store, std::function<void()> beiErfolg,
                               Politur politur, QObject* parent)
    : QObject(parent)
    , m_eintrag(std::move(eintrag))
    , m_store(&store)
    , m_beiErfolg(std::move(beiErfolg))
    , m_politur(std::move(politur))
    , m_sprache(spracheFuer(m_eintrag))
    , m_modus(anfangsModus(m_eintrag.modus))
    , m_weg(MacPolitur::aktuell())
{}

const QList<DictationMode>& ErneutPolieren::angeboteneModi()
{
    static const QList<DictationMode> modi{DictationMode::message, DictationMode::email, DictationMode::note,
                                           DictationMode::aiPrompt};
    return modi;
}

DictationMode ErneutPolieren::anfangsModus(const QString& modus)
{
    for (const DictationMode m : angeboteneModi()) {
        if (m.kennung() == modus)
            return m;
    }
    return DictationMode::message;
}

QString ErneutPolieren::spracheFuer(const MacVerlaufEintrag& eintrag)
{
    return eintrag.sprache.value_or(Einstellungen::sprachCode());
}

std::optional<QString> ErneutPolieren::sprachHinweis() const
{
    if (m_eintrag.sprache)
        return std::nullopt;
    QString name = Anzeigesprache::sprachName(m_sprache);
    if (name.isEmpty())
        name = m_sprache;
    return formatiert(uebersetzt("Sprache nicht gespeichert — verwendet wird %1$@."), {name});
}

void ErneutPolieren::polieren()
{
    if (m_laeuft)
        return;
    // The flag must be set before the coroutine starts: it runs at once, and a polish that
    // finishes without suspending clears the flag before this call returns.
    setLaeuft(true);
    setFehlertext(std::nullopt);
    // Not kept and never cancelled: closing the popover does not stop it.
    QCoro::Task<> t =
        lauf(this, m_store, m_eintrag.id, m_eintrag.roh, m_modus, m_weg, m_sprache, m_politur, m_beiErfolg);
}

QCoro::Task<> ErneutPolieren::lauf(QPointer<ErneutPolieren> selbst, QPointer<MacVerlaufStore> store, QUuid id,
                                   QString roh, DictationMode modus, MacPolitur weg, QString sprache, Politur politur,
                                   std::function<void()> beiErfolg)
{
    // Named, so that the task lives in the coroutine's frame across the wait.
    auto aufgabe = politur(roh, modus, weg, sprache);
    const MacPolitur::Ergebnis ergebnis = co_await aufgabe;
    if (selbst)
        selbst->setLaeuft(false);
    if (ergebnis.poliert) {
        // The model's answer comes from outside, as on the dictation's road: nothing that steers a
        // terminal or hides from the reader reaches the history or "Poliert kopieren".
        const QString text = Steuerzeichen::entfernen(ergebnis.text);
        // An entry deleted meanwhile is not made again: the update finds no entry.
        if (store)
            store->aktualisieren(id, text, modus.kennung());
        // The callback could delete the object, so the pointer is tested again after it.
        if (beiErfolg)
            beiErfolg();
        if (selbst)
            Q_EMIT selbst->erledigt();
        co_return;
    }
    // The endings below are taken off by their translated text, so they go only where it equals
    // the one in the message. "X — Rohtext verwendet" ends up as "X — nichts geändert".
    QString grund = ergebnis.meldung.value_or(uebersetzt("Politur fehlgeschlagen"));
    // The delivery's endings do not fit here: the entry stays as it was.
    grund.remove(uebersetzt(" — Rohtext verwendet"));
    grund.remove(uebersetzt(" — nur Regeln angewendet"));
    if (selbst)
        selbst->setFehlertext(formatiert(uebersetzt("%1$@ — nichts geändert"), {grund}));
}

void ErneutPolieren::setLaeuft(bool laeuft)
{
    if (m_laeuft == laeuft)
        return;
    m_laeuft = laeuft;
    Q_EMIT laeuftGeaendert();
}

// Signals on each call, even when the text is the same, unlike setLaeuft.
void ErneutPolieren::setFehlertext(std::optional<QString> text)
{
    m_fehlertext = std::move(text);
    Q_EMIT fehlertextGeaendert();
}

#include "moc_ErneutPolieren.cpp"
