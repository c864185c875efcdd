#pragma once

#include "aktualisierung/UpdateFund.h"
#include "grund/Uhr.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>

class UpdateNutzerfuehrung;

// The update controller: checks the appcast feed given at build time on a schedule and on request.
// Without a feed (or with one that is not https) it can never check. An update found by a scheduled
// check is kept as a pending session and, with gentle reminders, only announced to the application;
// the window (`updateAnzeigen`) comes when the user asks. It never downloads or installs: the window
// leads to the download page. Main thread; the user driver outlives it.
class UpdateSteuerung : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds ersterPlanAbstand{60};
    static constexpr std::chrono::hours planIntervall{24};
    static constexpr std::chrono::seconds zeitlimit{30};

    struct Einrichtung {
        QUrl feed;
        QString eigeneVersion;
        // Only tests set this, to reach a fake feed on 127.0.0.1.
        bool httpFuerTestErlaubt = false;
        // How long the feed may keep silent; tests shorten it.
        std::chrono::milliseconds zeitlimit = UpdateSteuerung::zeitlimit;
    };

    UpdateSteuerung(Einrichtung einrichtung, UpdateNutzerfuehrung& fuehrung, Uhr& uhr, QObject* parent = nullptr);
    ~UpdateSteuerung() override;

    // A feed is configured and no check is running.
    bool kannPruefen() const;
    bool hatFeed() const { return m_feedGueltig; }
    const QUrl& feed() const { return m_einrichtung.feed; }

    // The check-for-updates action: brings a pending update to the front, else checks now and shows
    // the outcome (an update, none, or a failure).
    void nachUpdatesSuchen();
    // A scheduled check: quiet when nothing is found or the feed cannot be read.
    void geplantPruefen();
    // The update window was closed; the session ends.
    void anzeigeGeschlossen();

Q_SIGNALS:
    void kannPruefenGeaendert(bool kannPruefen);
    // The controller's own interface: what it wants shown to the user.
    void updateAnzeigen(const UpdateFund& fund);
    void keinUpdate(const QString& eigeneVersion);
    // A check the user asked for found no usable feed; `ursache` says why, as a phrase to go into
    // a sentence ("keine Verbindung zum Update-Server").
    void pruefungFehlgeschlagen(const QString& ursache);

private:
    void pruefen(bool vomNutzer);
    void setzeLaeuft(bool laeuft);
    void zeigen(const UpdateFund& fund);

    Einrichtung m_einrichtung;
    bool m_feedGueltig = false;
    UpdateNutzerfuehrung& m_fuehrung;
    std::unique_ptr<Wecker> m_plan;
    std::optional<UpdateFund> m_sitzung;
    bool m_laeuft = false;
};
