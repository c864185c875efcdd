#pragma once

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One device of a test with several homes: `programm` runs as a process of its own whose home and
// XDG folders lie in `heim`; it prints its state as one JSON object, which is returned. Empty when
// the process fails or takes longer than a minute (its error output then goes to the test's log).
// `zusatz`: further variables of its environment.
inline QJsonObject geraetLaufen(const QString& programm, const QString& heim, const QStringList& argumente,
                                const QProcessEnvironment& zusatz = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(zusatz);
    env.insert(QStringLiteral("HOME"), heim);
    for (const auto& [variable, ordner] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "daten"},
                                           {"XDG_STATE_HOME", "zustand"},
                                           {"XDG_CACHE_HOME", "cache"}})
        env.insert(QString::fromLatin1(variable), QDir(heim).filePath(QString::fromLatin1(ordner)));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(programm, argumente);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << "Probe:" << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
}
