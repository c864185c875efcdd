#include "instanz/linux/LinuxInstanzUmgebung.h"

#include "grund/DiagnoseLog.h"
#include "grund/Pfade.h"
#include "instanz/linux/InstanzDienst.h"
#include "instanz/linux/Neustart.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

QByteArray statZeile(qint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
}

// The fields after the command name, which may itself hold blanks and parentheses.
QList<QByteArray> statFelder(qint32 pid)
{
    const QByteArray zeile = statZeile(pid);
    const qsizetype klammer = zeile.lastIndexOf(')');
    if (klammer < 0)
        return {};
    return zeile.mid(klammer + 2).trimmed().split(' ');
}

} // namespace

QString LinuxInstanzUmgebung::programmVon(qint32 pid)
{
    QString programm = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A copy still running after an update of its package: the kernel marks the replaced file.
    const QString ersetzt = QStringLiteral(" (deleted)");
    if (programm.endsWith(ersetzt))
        programm.chop(ersetzt.size());
    return programm;
}

bool LinuxInstanzUmgebung::istZombie(qint32 pid)
{
    const QList<QByteArray> felder = statFelder(pid);
    return !felder.isEmpty() && (felder.at(0) == "Z" || felder.at(0) == "X");
}

std::optional<InstanzKandidat> LinuxInstanzUmgebung::andereKopie()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const auto pid = bus.interface()->servicePid(InstanzDienst::busName());
    if (!pid.isValid() || pid.value() < 1 || qint64(pid.value()) == qint64(::getpid()))
        return std::nullopt;
    const qint32 p = qint32(pid.value());
    const QString pfad = programmVon(p);
    return InstanzKandidat{p, pfad.isEmpty() ? std::nullopt : std::optional<QString>(pfad), istZombie(p)};
}

std::optional<QDateTime> LinuxInstanzUmgebung::startzeit(qint32 pid)
{
    // Start time in clock ticks after boot (field 22), plus the boot time of /proc/stat.
    const QList<QByteArray> felder = statFelder(pid);
    if (felder.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = felder.at(19).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    qint64 bootzeit = -1;
    for (const QByteArray& zeile : stat.readAll().split('\n')) {
        if (zeile.startsWith("btime "))
            bootzeit = zeile.mid(6).trimmed().toLongLong();
    }
    const long proSekunde = ::sysconf(_SC_CLK_TCK);
    if (bootzeit < 0 || proSekunde <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(bootzeit * 1000 + ticks * 1000 / proSekunde, Qt::UTC);
}

bool LinuxInstanzUmgebung::laeuftNoch(qint32 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !istZombie(pid);
}

bool LinuxInstanzUmgebung::istUnsereAnwendung(qint32 pid)
{
    const QString andere = programmVon(pid);
    if (andere.isEmpty())
        return false;
    const QString eigene = eigenerPfad();
    // Another installed copy of Wortfang counts as ours; another program with a reused id not.
    return andere == eigene || QFileInfo(andere).fileName() == QFileInfo(eigene).fileName();
}

void LinuxInstanzUmgebung::beendenBitten(qint32 pid)
{
    ::kill(pid_t(pid), SIGTERM);
}

void LinuxInstanzUmgebung::beendenErzwingen(qint32 pid)
{
    ::kill(pid_t(pid), SIGKILL);
}

void LinuxInstanzUmgebung::uebergeben()
{
    QDBusMessage ruf = QDBusMessage::createMethodCall(InstanzDienst::busName(), InstanzDienst::objektPfad(),
                                                      InstanzDienst::busName(), QStringLiteral("einstellungenZeigen"));
    QDBusConnection::sessionBus().call(ruf, QDBus::Block, 2000);
}

QString LinuxInstanzUmgebung::eigenerPfad()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString LinuxInstanzUmgebung::heimOrdner()
{
    return Pfade::heimOrdner();
}

std::optional<Herzschlag> LinuxInstanzUmgebung::herzschlag()
{
    return Herzschlag::lesen();
}

QDateTime LinuxInstanzUmgebung::jetzt()
{
    return QDateTime::currentDateTimeUtc();
}

void LinuxInstanzUmgebung::schlafen(std::chrono::milliseconds dauer)
{
    QThread::msleep(dauer.count());
}

namespace EinzelInstanz {

std::optional<QString> sicherstellen()
{
    InstanzDienst& dienst = InstanzDienst::shared();
    if (!QDBusConnection::sessionBus().isConnected()) {
        DiagnoseLog::schreiben(
            QStringLiteral("EinzelInstanz: keine D-Bus-Sitzung — zweite Kopien werden nicht erkannt"));
        return std::nullopt;
    }
    LinuxInstanzUmgebung umgebung;
    // A copy started by the restart of another waits until that one has gone, so the two never run
    // side by side: its end may wait up to 30 s for a downloaded model to reach the disk. (A copy
    // that ends gives up the name first, so even past this wait nothing is handed over to it.)
    if (const std::optional<qint32> vorgaenger = Neustart::vorgaenger(QCoreApplication::arguments()))
        Neustart::abwarten(umgebung, *vorgaenger, std::chrono::seconds(40));
    if (dienst.registrieren())
        return std::nullopt;
    std::optional<QString> fremderName;
    switch (sicherstellen(umgebung, &fremderName)) {
    case Ergebnis::beenden:
        if (QCoreApplication::instance())
            QCoreApplication::quit();
        std::exit(0);
    case Ergebnis::weiterOhneName:
        // The other program keeps the name; waiting for it to be free would only hold this start.
        return fremderName;
    case Ergebnis::weiter:
        break;
    }
    // The copy we replaced releases the name as it dies; give the bus a moment.
    for (int versuch = 0; versuch < 40 && !dienst.registrieren(); ++versuch)
        QThread::msleep(50);
    if (!dienst.besitztNamen())
        DiagnoseLog::schreiben(QStringLiteral("EinzelInstanz: ") + InstanzDienst::busName() +
                               QStringLiteral(" bleibt belegt — dieser Start läuft ohne Übergabe"));
    return std::nullopt;
}

void abtreten()
{
    InstanzDienst::shared().freigeben();
    Herzschlag::anhalten();
}

bool laeuftAusserhalbProgrammeOrdner()
{
    LinuxInstanzUmgebung umgebung;
    return laeuftAusserhalbProgrammeOrdner(umgebung.eigenerPfad(), umgebung.heimOrdner());
}

} // namespace EinzelInstanz
