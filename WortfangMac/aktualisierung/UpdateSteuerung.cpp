/*
 * Runs update checks against one feed, from a timer or on request, and turns each outcome into
 * signals and calls to the user driver. Both ways lead through pruefen, which starts a coroutine
 * and receives its result in a callback. Two pieces of state steer the flow: the running flag
 * admits one check at a time, and the session holds a found update until its window is closed.
 * While a session exists no new check starts; a request just shows the held update again.
 */
#include "aktualisierung/UpdateSteuerung.h"

#include "aktualisierung/Appcast.h"
#include "aktualisierung/UpdateNutzerfuehrung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/KleinerAbruf.h"
#include "grund/Netzursache.h"

#include <QCoroTask>
#include <QPointer>

namespace {

// Limits the download and is also the size named in the message when a feed exceeds it.
constexpr qint64 hoechstGroesse = 4 * 1024 * 1024;

bool feedErlaubt(const UpdateSteuerung::Einrichtung& e)
{
    if (!e.feed.isValid() || e.feed.host().isEmpty())
        return false;
    return e.feed.scheme() == QLatin1String("https") ||
           (e.httpFuerTestErlaubt && e.feed.scheme() == QLatin1String("http"));
}

// What one check brought: the feed read, or why no feed came. `ursache` is the user's phrase;
// `protokoll` adds the network library's words for the log.
struct Abruf {
    std::optional<Appcast::Ergebnis> ergebnis;
    QString ursache;
    QString protokoll;
};

// Without a `fehler` the server did answer, but with an unwanted status, so phrase and log text
// are the same. Otherwise the transport failed and the log text also carries the library's
// wording.
Abruf ohneFeed(const KleinerAbruf::Fehlschlag& fehlschlag)
{
    if (!fehlschlag.fehler) {
        const QString ursache =
            formatiert(QStringLiteral("der Update-Server hat den Feed nicht geliefert (HTTP %1$lld)"),
                       {qint64(fehlschlag.status)});
        return {std::nullopt, ursache, ursache};
    }
    const HttpAufruf::Fehler& fehler = *fehlschlag.fehler;
    QString ursache;
    switch (fehler.art) {
    case HttpAufruf::Fehlerart::netz:
        ursache = Netzursache::text(fehler.ursache, QStringLiteral("zum Update-Server"));
        break;
    case HttpAufruf::Fehlerart::zuGross:
        ursache = formatiert(QStringLiteral("der Update-Feed ist größer als %1$@"),
                             {HttpAufruf::groesseText(hoechstGroesse)});
        break;
    case HttpAufruf::Fehlerart::umleitung:
        ursache = QStringLiteral("der Update-Server leitet um, statt den Feed zu liefern");
        break;
    case HttpAufruf::Fehlerart::abgebrochen:
        ursache = QStringLiteral("die Suche wurde abgebrochen");
        break;
    }
    return {std::nullopt, ursache, ursache + QStringLiteral(" (") + fehler.text + u')'};
}

// Runs one check and reports to the controller, unless it is gone by then.
QCoro::Task<> pruefenLassen(QPointer<UpdateSteuerung> steuerung, QUrl feed, std::chrono::milliseconds zeitlimit,
                            QString eigeneVersion, std::function<void(UpdateSteuerung&, const Abruf&)> fertig)
{
    // The parameters are copies held in the coroutine frame, so they outlast the caller during
    // this wait.
    const auto daten = co_await KleinerAbruf::holen(feed, zeitlimit, hoechstGroesse);
    // The QPointer turns null when the controller is destroyed during the fetch; the callback
    // would otherwise get a dangling reference.
    if (!steuerung)
        co_return;
    fertig(*steuerung,
           daten ? Abruf{Appcast::auswerten(*daten, eigeneVersion), QString(), QString()} : ohneFeed(daten.error()));
}

} // namespace

// The feed is judged from the member, since the parameter has already been moved from. This relies
// on m_einrichtung being declared before m_feedGueltig.
UpdateSteuerung::UpdateSteuerung(Einrichtung einrichtung, UpdateNutzerfuehrung& fuehrung, Uhr& uhr, QObject* parent)
    : QObject(parent)
    , m_einrichtung(std::move(einrichtung))
    , m_feedGueltig(feedErlaubt(m_einrichtung))
    , m_fuehrung(fuehrung)
{
    // Without an allowed feed no timer is made and m_plan stays null; kannPruefen then stays false
    // for the controller's lifetime.
    if (!m_feedGueltig)
        return;
    m_plan = uhr.wecker();
    connect(m_plan.get(), &Wecker::abgelaufen, this, [this] {
        // After the first scheduled check, one a day.
        m_plan->starten(planIntervall, true);
        geplantPruefen();
    });
    // The first expiry comes after 60 seconds; the handler then sets the timer to 24 hours, so
    // checks fall at 60 s, 24 h after that, and so on.
    m_plan->starten(ersterPlanAbstand, false);
}

UpdateSteuerung::~UpdateSteuerung() = default;

bool UpdateSteuerung::kannPruefen() const
{
    return m_feedGueltig && !m_laeuft;
}

void UpdateSteuerung::nachUpdatesSuchen()
{
    // A request made during a running check is dropped, even if that check is a scheduled one
    // whose outcome stays quiet.
    if (!kannPruefen())
        return;
    // A held update is shown without asking the server again.
    if (m_sitzung) {
        zeigen(*m_sitzung);
        return;
    }
    pruefen(true);
}

void UpdateSteuerung::geplantPruefen()
{
    // A pending update waits for the user; no second session.
    if (!kannPruefen() || m_sitzung)
        return;
    pruefen(false);
}

// Without a session this does nothing, so closing twice reports the end only once. Afterwards
// checks can start again.
void UpdateSteuerung::anzeigeGeschlossen()
{
    if (!m_sitzung)
        return;
    m_sitzung.reset();
    m_fuehrung.updateLaufEndet();
}

// `vomNutzer` travels into the callback and decides whether failures and "no update" are shown or
// stay quiet; failures are logged in both cases.
void UpdateSteuerung::pruefen(bool vomNutzer)
{
    setzeLaeuft(true);
    pruefenLassen(this, m_einrichtung.feed, m_einrichtung.zeitlimit, m_einrichtung.eigeneVersion,
                  [vomNutzer](UpdateSteuerung& s, const Abruf& abruf) {
                      // Cleared before the outcome is reported, so slots reacting to the signals
                      // below already find kannPruefen true.
                      s.setzeLaeuft(false);
                      if (!abruf.ergebnis) {
                          DiagnoseLog::schreiben(QStringLiteral("Updates: Feed nicht abrufbar — ") + abruf.protokoll);
                          if (vomNutzer)
                              Q_EMIT s.pruefungFehlgeschlagen(abruf.ursache);
                          return;
                      }
                      const Appcast::Ergebnis& ergebnis = *abruf.ergebnis;
                      switch (ergebnis.art) {
                      case Appcast::Ergebnis::Art::unlesbar:
                          // The feed arrived, but is no appcast this controller can read.
                          DiagnoseLog::schreiben(QStringLiteral("Updates: Feed nicht lesbar"));
                          if (vomNutzer)
                              Q_EMIT s.pruefungFehlgeschlagen(QStringLiteral("der Update-Feed ist nicht lesbar"));
                          return;
                      case Appcast::Ergebnis::Art::aktuell:
                          if (vomNutzer)
                              Q_EMIT s.keinUpdate(s.m_einrichtung.eigeneVersion);
                          return;
                      case Appcast::Ergebnis::Art::neuer:
                          // Stored before the user driver hears of it, so a request made in
                          // response finds the session instead of starting another check.
                          s.m_sitzung = *ergebnis.fund;
                          s.m_fuehrung.updateWirdGezeigt(*ergebnis.fund, vomNutzer);
                          // A scheduled find with gentle reminders stops at the announcement; the
                          // window comes through nachUpdatesSuchen.
                          if (vomNutzer || !s.m_fuehrung.sanfteErinnerungenUnterstuetzt())
                              s.zeigen(*ergebnis.fund);
                          return;
                      }
                  });
}

// Emits only when the answer of kannPruefen really flips: with a valid feed, going from idle to
// running sends false, and setting the same state twice sends nothing.
void UpdateSteuerung::setzeLaeuft(bool laeuft)
{
    const bool vorher = kannPruefen();
    m_laeuft = laeuft;
    if (kannPruefen() != vorher)
        Q_EMIT kannPruefenGeaendert(kannPruefen());
}

// The window is requested first; only then is the user driver told that the update has been seen.
void UpdateSteuerung::zeigen(const UpdateFund& fund)
{
    Q_EMIT updateAnzeigen(fund);
    m_fuehrung.updateBeachtet();
}

#include "moc_UpdateSteuerung.cpp"
