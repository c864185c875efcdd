#pragma once

#include "aktualisierung/UpdateNutzerfuehrung.h"
#include "aktualisierung/UpdateSteuerung.h"
#include "grund/Uhr.h"

#include <QObject>

#include <optional>

// The update controller's state for the menu and the "Über" tab: whether a check can start now
// and which version waits for the user after a scheduled check. One shared instance, main thread,
// kept for the process; until `starten` there is no controller and no check.
class WortfangUpdater : public QObject, public UpdateNutzerfuehrung {
    Q_OBJECT
    Q_PROPERTY(bool kannPruefen READ kannPruefen NOTIFY kannPruefenGeaendert)
public:
    explicit WortfangUpdater(QObject* parent = nullptr);
    ~WortfangUpdater() override;

    static WortfangUpdater& shared();

    bool kannPruefen() const { return m_kannPruefen; }
    std::optional<QString> wartendeVersion() const { return m_wartendeVersion; }
    UpdateSteuerung* steuerung() const { return m_steuerung; }

    // Starts the controller once, with the feed WORTFANG_UPDATE_FEED of the build, or the one the
    // environment variable of that name gives (https, or http to 127.0.0.1, as the other services'
    // addresses). Without a feed it can never check, said once in the log.
    void starten(Uhr& uhr = Uhr::system());
    void starten(UpdateSteuerung::Einrichtung einrichtung, Uhr& uhr);

    // The check action of the menu and the "Über" tab; nothing without a controller.
    void nachUpdatesSuchen();

    // The user driver's notices.
    bool sanfteErinnerungenUnterstuetzt() const override { return true; }
    void updateWirdGezeigt(const UpdateFund& fund, bool vomNutzerGestartet) override;
    void updateBeachtet() override;
    void updateLaufEndet() override;

    // A scheduled check found an update that will be shown later: remember and log it.
    void updateGefunden(const UpdateFund& fund, bool vomNutzerGestartet);

Q_SIGNALS:
    void kannPruefenGeaendert(bool kannPruefen);
    void wartendeVersionGeaendert();
    // The controller exists (its window signals can now be connected).
    void gestartet(UpdateSteuerung* steuerung);

private:
    void setzeKannPruefen(bool wert);
    void setzeWartendeVersion(std::optional<QString> version);

    bool m_kannPruefen = false;
    std::optional<QString> m_wartendeVersion;
    UpdateSteuerung* m_steuerung = nullptr;
};
