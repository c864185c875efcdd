#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class Uhr;
class UserDefaults;
class Wecker;

// The sync of the replacement rules and the vocabulary with the user's other devices. This edition
// has no sync partner yet: a sync runs on the same triggers as it will later (at start, on every
// activation of the application and every 1800 s), does nothing while "wortschatzSync" is off, and
// when it is on says in the log that the sync is not available. One shared instance, main thread.
class WortschatzSync : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds intervall{1800};

    WortschatzSync(UserDefaults& einstellungen, Uhr& uhr, QObject* parent = nullptr);
    ~WortschatzSync() override;

    static WortschatzSync& shared();

    // Installs the activation trigger and the timer once and runs a sync; later calls do nothing.
    void starten();
    void synchronisieren();

    // The preparation of the cloud container, which a sync waits for. There is no container on
    // Linux, so there is nothing to prepare.
    static void containerVorlauf() {}

private:
    UserDefaults& m_einstellungen;
    Uhr& m_uhr;
    std::unique_ptr<Wecker> m_wecker;
    bool m_gestartet = false;
};
