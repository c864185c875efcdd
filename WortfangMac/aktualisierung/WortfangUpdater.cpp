/*
 * Owns the update controller and acts as its user driver, translating its calls into two
 * observable states: whether a check can start and which version is waiting. The first starten
 * builds the configuration and creates the controller; a scheduled find sets the waiting version,
 * and showing or closing the update clears it.
 */
#include "aktualisierung/WortfangUpdater.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"

WortfangUpdater::WortfangUpdater(QObject* parent)
    : QObject(parent)
{}

WortfangUpdater::~WortfangUpdater() = default;

WortfangUpdater& WortfangUpdater::shared()
{
    // Created on first use and never deleted, so no destructor runs at process exit.
    static WortfangUpdater* instanz = new WortfangUpdater;
    return *instanz;
}

void WortfangUpdater::starten(Uhr& uhr)
{
    // Checked here as well as in the overload, so a repeated call neither reads the address again
    // nor logs again.
    if (m_steuerung)
        return;
    const QString gebaut = QStringLiteral(WORTFANG_UPDATE_FEED).trimmed();
    UpdateSteuerung::Einrichtung einrichtung;
    // Tests point the controller at a feed on 127.0.0.1, as they do with the other services.
    einrichtung.feed = Basisadresse::lesen("WORTFANG_UPDATE_FEED", gebaut);
    einrichtung.eigeneVersion = QStringLiteral(WORTFANG_VERSION);
    const bool ersetzt = einrichtung.feed != QUrl(gebaut);
    // The http exception applies only to an address that differs from the built-in one; a built-in
    // http feed stays refused.
    einrichtung.httpFuerTestErlaubt = ersetzt && Basisadresse::zulaessig(einrichtung.feed);
    if (einrichtung.feed.isEmpty())
        DiagnoseLog::schreiben(QStringLiteral("Updates: kein Feed eingestellt — keine Prüfung"));
    else if (einrichtung.feed.scheme() != QLatin1String("https") && !einrichtung.httpFuerTestErlaubt)
        DiagnoseLog::schreiben(QStringLiteral("Updates: Feed ist keine https-Adresse — keine Prüfung"));
    starten(std::move(einrichtung), uhr);
}

void WortfangUpdater::starten(UpdateSteuerung::Einrichtung einrichtung, Uhr& uhr)
{
    if (m_steuerung)
        return;
    // Owned through the QObject parent. The pointer doubles as the mark that starting has
    // happened.
    m_steuerung = new UpdateSteuerung(std::move(einrichtung), *this, uhr, this);
    connect(m_steuerung, &UpdateSteuerung::kannPruefenGeaendert, this, &WortfangUpdater::setzeKannPruefen);
    // The controller's constructor sends no signal, so the initial state is copied by hand, before
    // `gestartet` lets others look at it.
    setzeKannPruefen(m_steuerung->kannPruefen());
    Q_EMIT gestartet(m_steuerung);
}

void WortfangUpdater::nachUpdatesSuchen()
{
    if (m_steuerung)
        m_steuerung->nachUpdatesSuchen();
}

void WortfangUpdater::updateWirdGezeigt(const UpdateFund& fund, bool vomNutzerGestartet)
{
    updateGefunden(fund, vomNutzerGestartet);
}

void WortfangUpdater::updateGefunden(const UpdateFund& fund, bool vomNutzerGestartet)
{
    // A check the user started has the controller's own window; nothing to remember here.
    if (vomNutzerGestartet)
        return;
    // The announcement comes before any window, so this version stands until updateBeachtet or
    // updateLaufEndet clears it.
    setzeWartendeVersion(fund.anzeigeVersion);
    DiagnoseLog::schreiben(QStringLiteral("Update gefunden: ") + fund.anzeigeVersion + QStringLiteral(" (") +
                           fund.version + u')');
}

void WortfangUpdater::updateBeachtet()
{
    setzeWartendeVersion(std::nullopt);
}

void WortfangUpdater::updateLaufEndet()
{
    setzeWartendeVersion(std::nullopt);
}

void WortfangUpdater::setzeKannPruefen(bool wert)
{
    if (wert == m_kannPruefen)
        return;
    m_kannPruefen = wert;
    Q_EMIT kannPruefenGeaendert(wert);
}

// Comparing first keeps repeated clearing silent: after a user-started check nothing was
// remembered, so updateBeachtet causes no signal.
void WortfangUpdater::setzeWartendeVersion(std::optional<QString> version)
{
    if (version == m_wartendeVersion)
        return;
    m_wartendeVersion = std::move(version);
    Q_EMIT wartendeVersionGeaendert();
}

#include "moc_WortfangUpdater.cpp"
