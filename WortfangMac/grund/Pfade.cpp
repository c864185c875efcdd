#include "grund/Pfade.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString umgebung(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString xdg(const char* variable, const QString& ersatzUnterHeim)
{
    const QString wert = umgebung(variable);
    // The XDG rules ignore relative values.
    if (!wert.isEmpty() && QDir::isAbsolutePath(wert))
        return QDir::cleanPath(wert);
    return Pfade::heimOrdner() + u'/' + ersatzUnterHeim;
}

QString angelegt(const QString& pfad)
{
    QDir().mkpath(pfad);
    return pfad;
}

QString privatAngelegt(const QString& pfad)
{
    if (!QDir().mkpath(pfad))
        return {};
    QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return pfad;
}

} // namespace

namespace Pfade {

QString heimOrdner()
{
    QString heim = QDir::homePath();
    while (heim.size() > 1 && heim.endsWith(u'/'))
        heim.chop(1);
    return heim;
}

QString datenOrdner()
{
    return angelegt(xdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Wortfang"));
}

QString konfigOrdner()
{
    return angelegt(xdg("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Wortfang"));
}

QString absturzOrdner()
{
    return angelegt(xdg("XDG_STATE_HOME", QStringLiteral(".local/state")) +
                    QStringLiteral("/Wortfang/Absturzberichte"));
}

QString cacheOrdner()
{
    return angelegt(xdg("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/Wortfang"));
}

QString tempOrdner()
{
    const QString laufzeit = umgebung("XDG_RUNTIME_DIR");
    if (!laufzeit.isEmpty() && QDir::isAbsolutePath(laufzeit) && QDir(laufzeit).exists()) {
        const QString pfad = privatAngelegt(QDir::cleanPath(laufzeit) + QStringLiteral("/wortfang"));
        if (!pfad.isEmpty())
            return pfad;
    }
    return privatAngelegt(cacheOrdner() + QStringLiteral("/tmp"));
}

} // namespace Pfade
