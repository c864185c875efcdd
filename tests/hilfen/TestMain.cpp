/*
 * Points the XDG variables at new subfolders of a temporary folder that goes with the object. It
 * has to be built before other code asks for these paths, as the main macro does ahead of the
 * application.
 */
#include "TestMain.h"

#include <QDebug>
#include <QDir>
#include <QFile>

TestOrdner::TestOrdner()
{
    const QString basis = m_ordner.path();
    // For looking into a failed run afterwards (settings, diagnose log, history).
    if (qEnvironmentVariableIsSet("WORTFANG_TESTORDNER_BEHALTEN")) {
        m_ordner.setAutoRemove(false);
        qDebug().noquote() << "Testordner bleibt:" << basis;
    }
    const auto setzen = [&](const char* variable, const QString& unterordner) {
        const QString pfad = basis + u'/' + unterordner;
        QDir().mkpath(pfad);
        qputenv(variable, QFile::encodeName(pfad));
    };
    setzen("XDG_CONFIG_HOME", QStringLiteral("config"));
    setzen("XDG_DATA_HOME", QStringLiteral("daten"));
    setzen("XDG_STATE_HOME", QStringLiteral("zustand"));
    setzen("XDG_CACHE_HOME", QStringLiteral("cache"));
    setzen("XDG_RUNTIME_DIR", QStringLiteral("laufzeit"));
    // The runtime folder must belong to its owner alone (0700); mkpath leaves the mode to the
    // umask.
    QFile::setPermissions(basis + QStringLiteral("/laufzeit"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
