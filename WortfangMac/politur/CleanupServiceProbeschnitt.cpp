/*
 * Polishes one sample sentence for a mode and tells the caller how it went: a text, a failure, no
 * route, or nothing to show. The cheap exits come first: an empty sample, no key or login, a
 * cached result. A request then waits until enough time has passed since the last start, gets its
 * prompt from promptZusaetze and runs under a time limit. Only an answer that passes the checks is
 * cached. The cache and the last start outlive the calls in function-local statics, which
 * probeschnittZuruecksetzen empties.
 */
#include "politur/CleanupService.h"

#include "grund/Einstellungen.h"
#include "grund/RemoteFlags.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "politur/ChatGPTAuth.h"
#include "politur/ChatGPTCleanup.h"
#include "politur/KIChat.h"
#include "textregeln/CleanupWache.h"

#include <QCoreApplication>
#include <QHash>

// The trial run of the modes window: one mode's polish of a sample sentence, cached and spaced.

namespace {

constexpr qsizetype cacheGroesse = 24;
constexpr std::chrono::milliseconds abstand{2500};

// Main thread only, like the modes window that asks.
QHash<QString, QString>& cache()
{
    static QHash<QString, QString> c;
    return c;
}

std::optional<std::chrono::nanoseconds>& letzterStart()
{
    // Empty until a first request starts; then a reading of the monotonic clock, so setting the
    // wall clock does not stretch the pause.
    static std::optional<std::chrono::nanoseconds> zeit;
    return zeit;
}

QCoro::Task<KIErgebnis<QString>> ohneWeg()
{
    co_return tl::unexpected(KIFehler(CleanupError::badKey(401)));
}

// The trial shows the sample as the model wrote it; the reason it stopped plays no part here.
QCoro::Task<KIErgebnis<QString>> mitSchluessel(QString prompt, QString probe, Abbruch abbruch)
{
    auto anfrage = KIChat::senden(std::move(prompt), std::move(probe), std::move(abbruch));
    const KIErgebnis<Modellantwort> antwort = co_await anfrage;
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    co_return antwort->text;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("CleanupService", text);
}

} // namespace

void CleanupService::probeschnittZuruecksetzen()
{
    // Both go together, so the next trial asks the model again and starts without a pause.
    cache().clear();
    letzterStart().reset();
}

QCoro::Task<CleanupService::Probeschnitt> CleanupService::probeschnitt(QString text, DictationMode modus,
                                                                       QString zusatz)
{
    return probeschnitt(std::move(text), modus, std::move(zusatz), Abbruch::nie());
}

QCoro::Task<CleanupService::Probeschnitt> CleanupService::probeschnitt(QString text, DictationMode modus,
                                                                       QString zusatz, Abbruch abbruch)
{
    using Art = Probeschnitt::Art;
    const QString probe = text.trimmed();
    const QString vorgaben = zusatz.trimmed();
    if (probe.isEmpty())
        co_return Probeschnitt{Art::nichts, std::nullopt};
    const bool chatgpt = ChatGPTAuth::hatRefreshToken() && RemoteFlags::chatgptConnect();
    const bool schluessel = !aktuellerSchluessel().isEmpty();
    if (!chatgpt && !schluessel)
        co_return Probeschnitt{Art::keinWeg, std::nullopt};

    // The separators keep the parts apart: without them, wishes "ab" with sample "c" would share
    // an entry with "a" and "bc".
    const QString cacheSchluessel = modus.kennung() + QChar(0x1F) + vorgaben + QChar(0x1F) + probe;
    if (const auto it = cache().constFind(cacheSchluessel); it != cache().constEnd())
        co_return Probeschnitt{Art::ergebnis, it.value()};

    Uhr& u = uhr();
    if (abbruch.abgebrochen())
        co_return Probeschnitt{Art::nichts, std::nullopt};
    if (letzterStart()) {
        const auto vergangen = std::chrono::duration_cast<std::chrono::milliseconds>(u.monoton() - *letzterStart());
        if (vergangen < abstand) {
            // Waits only for the rest: 900 ms after the last start, that is 1600 ms. A sleep cut
            // short ends the trial silently.
            auto warten = schlafen(u, abstand - vergangen, abbruch);
            const bool geschlafen = co_await warten;
            if (!geschlafen)
                co_return Probeschnitt{Art::nichts, std::nullopt};
        }
    }
    if (abbruch.abgebrochen())
        co_return Probeschnitt{Art::nichts, std::nullopt};
    // Set before sending, so the pause runs from start to start and a failed trial counts too.
    letzterStart() = u.monoton();

    const QString sprache = Einstellungen::spracheOderUnbestimmt(Einstellungen::sprachCode());
    // The wishes are passed on even when empty: an empty field here does not fall back to the
    // mode's stored style.
    const QString prompt = promptZusaetze(modus, false, vorgaben, sprache);
    // A stored key goes before the ChatGPT login here, whatever route is chosen.
    std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> senden =
        [schluessel, chatgpt, prompt, probe](Abbruch a) -> QCoro::Task<KIErgebnis<QString>> {
        if (schluessel)
            return mitSchluessel(prompt, probe, a);
        if (chatgpt)
            return ChatGPTCleanup::bereinigen(probe, prompt, a);
        return ohneWeg();
    };
    auto lauf = mitZeitlimit(20.0, abbruch, std::move(senden));
    KIErgebnis<QString> antwort = co_await lauf;
    // A blank answer takes the failure path below, so it is reported and not cached.
    if (antwort && antwort->trimmed().isEmpty())
        antwort = tl::unexpected(KIFehler(CleanupError::emptyResult()));

    if (!antwort) {
        const KIFehler& f = antwort.error();
        // A timeout or a cancellation leaves the last remembered error as it was.
        if (std::holds_alternative<Zeitueberschreitung>(f) || std::holds_alternative<Abgebrochen>(f) ||
            abbruch.abgebrochen())
            co_return Probeschnitt{Art::nichts, std::nullopt};
        const std::optional<QString> status = fehlerText(f);
        letztenFehlerMerken(status.value_or(tr("Probeschnitt fehlgeschlagen")));
        co_return Probeschnitt{Art::fehler, status};
    }
    const QString ergebnis = antwort->trimmed();
    if (CleanupWache::istMetaAntwort(ergebnis, probe, true, false, sprache)) {
        letztenFehlerMerken(tr("KI antwortete statt zu bereinigen — Probeschnitt verworfen"));
        co_return Probeschnitt{Art::fehler, std::nullopt};
    }
    // The whole cache goes, as no order of age is kept: the 25th result finds 24 entries, clears
    // them and is stored alone.
    if (cache().size() >= cacheGroesse)
        cache().clear();
    cache().insert(cacheSchluessel, ergebnis);
    letztenFehlerLoeschen();
    co_return Probeschnitt{Art::ergebnis, ergebnis};
}
