#pragma once

#include <QObject>

// Tells when the Secret Service's collections change, their lock among them (a keyring unlocked in
// its own dialog, at a login screen, by another program): what waits for an open keyring can try
// again then, without asking anyone. Listens on the session bus for the service's own signals.
// Main thread.
class SchluesselbundWache : public QObject {
    Q_OBJECT
public:
    explicit SchluesselbundWache(QObject* parent = nullptr);

Q_SIGNALS:
    void veraendert();

private Q_SLOTS:
    void gemeldet();
};
