#pragma once

#include "grund/Uhr.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

// The triggers of the remote-flag fetch: once at `starten`, on every activation of the application
// and every 1800 s. Each trigger reads "labsAbrufAktiv" anew and starts its own fetch when it is
// on; fetches are not coordinated and end by themselves. Lives on the main thread for the whole
// process; the timer is made by the given clock.
class RemoteFlagsAbrufer : public QObject {
    Q_OBJECT
public:
    using Abruf = std::function<QCoro::Task<>()>;

    static constexpr std::chrono::seconds intervall{1800};

    // `abruf` defaults to RemoteFlags::abrufen.
    explicit RemoteFlagsAbrufer(Uhr& uhr, Abruf abruf = {}, QObject* parent = nullptr);
    ~RemoteFlagsAbrufer() override;

    // The start trigger and the timer; later calls do nothing. Also follows the activation of a
    // QGuiApplication when there is one.
    void starten();

public Q_SLOTS:
    // The application became active.
    void aktiviert();

private:
    void wennAktivAbrufen();

    Uhr& m_uhr;
    Abruf m_abruf;
    std::unique_ptr<Wecker> m_wecker;
    bool m_gestartet = false;
};
