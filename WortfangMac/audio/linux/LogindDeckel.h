#pragma once

#include "audio/DeckelSensor.h"

#include <QDBusConnection>

// The lid state from systemd-logind: the property "LidClosed" of org.freedesktop.login1.Manager
// on the system bus, read fresh on every call with a short deadline. Without logind (or without
// a system bus) the lid counts as open. Any thread.
class LogindDeckel final : public DeckelSensor {
public:
    static constexpr int fristMs = 500;

    LogindDeckel();
    // Another bus, for tests that serve a stand-in logind.
    explicit LogindDeckel(const QDBusConnection& bus);

    bool geschlossen() override;

private:
    QDBusConnection m_bus;
};
