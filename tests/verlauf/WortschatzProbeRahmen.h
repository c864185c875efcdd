#pragma once

#include "verlauf/WortschatzSync.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

// The frame of a probe process of one device: `ablauf` gets the command line once the event loop
// runs; when it is done, the device's vocabulary state is printed as one JSON object (vokabular,
// regeln, fehler, abgeglichen) and the process ends.
inline QCoro::Task<> wortschatzProbeLaufen(QCoro::Task<> (*ablauf)(QStringList argumente))
{
    co_await ablauf(QCoreApplication::arguments());
    const WortschatzSync& sync = WortschatzSync::shared();
    const QJsonObject zustand{{QStringLiteral("vokabular"), sync.vokabularText()},
                              {QStringLiteral("regeln"), sync.ersetzungenJsonText()},
                              {QStringLiteral("fehler"), sync.letzterFehlerText()},
                              {QStringLiteral("abgeglichen"), sync.letzterAbgleich().has_value()}};
    std::fputs(QJsonDocument(zustand).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    QCoreApplication::quit();
}

inline int wortschatzProbe(int argc, char** argv, QCoro::Task<> (*ablauf)(QStringList argumente))
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [ablauf] { QCoro::Task<> t = wortschatzProbeLaufen(ablauf); });
    return app.exec();
}
