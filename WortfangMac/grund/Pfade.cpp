/*
 * Builds the application's folder paths from the XDG variables, with fallbacks under the home
 * folder, and makes each folder private before handing out its path. `xdg` finds the base, the
 * folder functions append their part, and `privat` creates or narrows the folder and remembers it
 * under a lock.
 */
#include "grund/Pfade.h"

#include "grund/linux/Dateirechte.h"

#include <QDir>
#include <QMutex>
#include <QSet>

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
    // An unset, empty or relative variable ends here: XDG_CONFIG_HOME set to "conf" gives the home
    // folder plus "/.config".
    return Pfade::heimOrdner() + u'/' + ersatzUnterHeim;
}

} // namespace

namespace Pfade {

QString privat(const QString& pfad)
{
    // Each folder is made private once per process; later calls only look whether it is still there
    // and still private (a test or the user may have removed or widened it).
    static QMutex sperre;
    static QSet<QString> erledigt;
    const QString sauber = QDir::cleanPath(pfad);
    QMutexLocker halter(&sperre);
    const int modus = Dateirechte::modus(sauber);
    // The mask 077 picks the bits of group and others: 0700 leaves 0 and passes, 0750 leaves 050
    // and goes on to be narrowed again.
    if (modus >= 0 && !(modus & 077) && erledigt.contains(sauber))
        return sauber;
    if (!Dateirechte::privatAnlegen(sauber))
        return {};
    erledigt.insert(sauber);
    return sauber;
}

QString heimOrdner()
{
    QString heim = QDir::homePath();
    // Stops at one character, so a home of "/" stays "/" and does not become empty.
    while (heim.size() > 1 && heim.endsWith(u'/'))
        heim.chop(1);
    return heim;
}

QString mitTilde(const QString& pfad)
{
    const QString heim = heimOrdner();
    // The added slash keeps neighbours apart: with the home /home/a, the path /home/ab/x must not
    // turn into "~b/x".
    if (heim.size() > 1 && (pfad == heim || pfad.startsWith(heim + u'/')))
        return u'~' + pfad.mid(heim.size());
    return pfad;
}

QString datenOrdner()
{
    const QString pfad = xdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Wortfang");
    privat(pfad);
    return pfad;
}

QString konfigOrdner()
{
    const QString pfad = xdg("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Wortfang");
    privat(pfad);
    return pfad;
}

QString absturzOrdner()
{
    const QString wortfang = xdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/Wortfang");
    // Made in a step of its own, so the parent folder becomes private too and not only the one for
    // the reports.
    privat(wortfang);
    const QString pfad = wortfang + QStringLiteral("/Absturzberichte");
    privat(pfad);
    return pfad;
}

QString cacheOrdner()
{
    const QString pfad = xdg("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/Wortfang");
    privat(pfad);
    return pfad;
}

QString laufzeitOrdner()
{
    const QString laufzeit = umgebung("XDG_RUNTIME_DIR");
    if (!laufzeit.isEmpty() && QDir::isAbsolutePath(laufzeit) && QDir(laufzeit).exists()) {
        const QString pfad = privat(QDir::cleanPath(laufzeit) + QStringLiteral("/wortfang"));
        if (!pfad.isEmpty())
            return pfad;
    }
    // Also taken when the runtime folder exists but no private folder can be made in it.
    return privat(cacheOrdner() + QStringLiteral("/tmp"));
}

QString tempOrdner()
{
    return laufzeitOrdner();
}

} // namespace Pfade
