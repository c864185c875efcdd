#pragma once

#include <QObject>

// The application value: runs the start-up in its fixed order and keeps the long-lived parts.
// Created once by main() on the main thread, after the QApplication.
class WortfangMacApp : public QObject {
    Q_OBJECT
public:
    WortfangMacApp();

    static QString prozessName() { return QStringLiteral("Wortfang"); }

private:
    void einstellungenZeigen();
};
