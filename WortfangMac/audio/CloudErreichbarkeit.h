#pragma once

#include <QObject>

// Whether the last cloud transcription reached its service. A request that got no answer at all
// (no connection, no such host, the deadline passed) leaves the cloud engine "zuletzt nicht
// erreichbar" until a later request gets an answer of any kind, a transcription's or the key
// test's; a cancelled request or an unreadable recording says nothing about the service and
// changes nothing. The engine's readiness (menu, settings, onboarding) reads it. One shared
// instance, main thread.
class CloudErreichbarkeit : public QObject {
    Q_OBJECT
public:
    static CloudErreichbarkeit& shared();
    explicit CloudErreichbarkeit(QObject* parent = nullptr);

    bool zuletztUnerreichbar() const { return m_unerreichbar; }
    // The outcome of one request: `erreicht` false when no answer came.
    void melden(bool erreicht);

Q_SIGNALS:
    void geaendert();

private:
    bool m_unerreichbar = false;
};
