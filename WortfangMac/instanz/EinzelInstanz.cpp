#include "instanz/EinzelInstanz.h"

#include "grund/DiagnoseLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString ohneSchraegstrich(QString heim)
{
    while (heim.size() > 1 && heim.endsWith(u'/'))
        heim.chop(1);
    return heim;
}

bool istImProgrammeOrdner(const QString& pfad, const QString& heimOrdner)
{
    const QString heim = ohneSchraegstrich(heimOrdner);
    return pfad.startsWith(QStringLiteral("/Applications/")) ||
           pfad.startsWith(heim + QStringLiteral("/Applications/"));
}

// A copy started from a build folder: a CMake cache lies in one of its parent folders.
bool liegtImBauOrdner(const QString& pfad)
{
    QDir ordner = QFileInfo(pfad).dir();
    for (int tiefe = 0; tiefe < 4; ++tiefe) {
        if (QFileInfo::exists(ordner.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
        if (!ordner.cdUp())
            break;
    }
    return false;
}

// The heartbeat of a copy of ours that runs now, none when there is none: written by a live process
// of our executable, not left over from an earlier one with the same id, younger than 60 s.
std::optional<Herzschlag> lebenderHerzschlag(InstanzUmgebung& u)
{
    const std::optional<Herzschlag> schlag = u.herzschlag();
    if (!schlag || !u.laeuftNoch(schlag->pid) || !u.istUnsereAnwendung(schlag->pid))
        return std::nullopt;
    const std::optional<QDateTime> start = u.startzeit(schlag->pid);
    if (start && *start > schlag->zeit)
        return std::nullopt;
    if (schlag->zeit.msecsTo(u.jetzt()) > 60000)
        return std::nullopt;
    return schlag;
}

} // namespace

namespace EinzelInstanz {

QString fremderNameText(const QString& programm, qint32 pid)
{
    return QCoreApplication::translate("EinzelInstanz",
                                       "Ein anderes Programm (%1, PID %2) belegt den Namen, unter dem Wortfang auf dem "
                                       "Sitzungsbus erreichbar ist (%3). Wortfang läuft trotzdem; ein weiterer Start "
                                       "öffnet aber nicht seine Einstellungen.")
        .arg(QFileInfo(programm).fileName(), QString::number(pid), QStringLiteral("de.lorvanke.tondeck.mac"));
}

bool istWegwerfPfad(const QString& pfad)
{
    if (pfad.contains(QStringLiteral("/AppTranslocation/")))
        return true;
    const QStringList teile = pfad.split(u'/', Qt::SkipEmptyParts);
    if (teile.size() == 3 && teile.at(0) == u"Volumes" && teile.at(2).endsWith(QStringLiteral(".app")))
        return true;
    // An AppImage runs from its temporary mount; a build folder is thrown away just the same.
    if (pfad.startsWith(QStringLiteral("/tmp/.mount_")))
        return true;
    return !pfad.isEmpty() && liegtImBauOrdner(pfad);
}

bool istInstalliert(const QString& pfad, const QString& heimOrdner)
{
    const QString heim = ohneSchraegstrich(heimOrdner);
    return pfad.startsWith(QStringLiteral("/usr/")) || pfad.startsWith(QStringLiteral("/opt/")) ||
           pfad.startsWith(heim + QStringLiteral("/.local/")) || istImProgrammeOrdner(pfad, heimOrdner);
}

bool laeuftAusserhalbProgrammeOrdner(const QString& eigenerPfad, const QString& heimOrdner)
{
    return istWegwerfPfad(eigenerPfad) || !istInstalliert(eigenerPfad, heimOrdner);
}

bool warteAufEnde(InstanzUmgebung& u, qint32 pid, std::chrono::milliseconds frist)
{
    const QDateTime ende = u.jetzt().addMSecs(frist.count());
    for (;;) {
        if (!u.laeuftNoch(pid))
            return true;
        if (u.jetzt() >= ende)
            return false;
        u.schlafen(std::chrono::milliseconds(50));
    }
}

Ergebnis sicherstellen(InstanzUmgebung& u, std::optional<QString>* fremderName)
{
    const auto kandidat = u.andereKopie();
    if (!kandidat || kandidat->pid < 1 || kandidat->beendet)
        return Ergebnis::weiter;
    const qint32 pid = kandidat->pid;
    const bool gefunden = u.laeuftNoch(pid);
    const QString pfadText = kandidat->pfad.value_or(QString());

    // The name is held by a program whose executable is known and not ours: nobody to hand over
    // to, nothing of ours to end. A copy of ours may still run without the name, started while the
    // other program held it: then this start is the second one.
    if (gefunden && !pfadText.isEmpty() && !u.istUnsereAnwendung(pid)) {
        const QString halter = pfadText + QStringLiteral(", PID ") + QString::number(pid);
        if (const std::optional<Herzschlag> schlag = lebenderHerzschlag(u)) {
            DiagnoseLog::schreiben(QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits (PID ") +
                                   QString::number(schlag->pid) +
                                   QStringLiteral(") ohne seinen Namen auf dem Sitzungsbus, den ein anderes Programm "
                                                  "hält (") +
                                   halter + QStringLiteral(") — keine Übergabe"));
            return Ergebnis::beenden;
        }
        DiagnoseLog::schreiben(
            QStringLiteral("EinzelInstanz: den Namen auf dem Sitzungsbus hält ein anderes Programm (") + halter +
            QStringLiteral(") — dieser Start läuft ohne ihn"));
        if (fremderName)
            *fremderName = fremderNameText(pfadText, pid);
        return Ergebnis::weiterOhneName;
    }

    // A copy that stopped writing its heartbeat hangs: this start takes over.
    if (gefunden) {
        const auto schlag = u.herzschlag();
        if (schlag && schlag->pid == pid) {
            const auto start = u.startzeit(pid);
            const bool uebrigVonFrueher = start && *start > schlag->zeit;
            if (!uebrigVonFrueher) {
                const double alter = double(schlag->zeit.msecsTo(u.jetzt())) / 1000.0;
                if (alter > 60) {
                    // A process id can be reused: never kill a program that is not ours.
                    bool beendet = false;
                    if (u.istUnsereAnwendung(pid)) {
                        u.beendenErzwingen(pid);
                        beendet = warteAufEnde(u, pid, std::chrono::seconds(2));
                    }
                    DiagnoseLog::schreiben(
                        QStringLiteral("Vorgänger ohne Herzschlag seit ") + QString::number(qint64(alter)) +
                        QStringLiteral(" s — ") +
                        (beendet ? QStringLiteral("beendet, dieser Start übernimmt")
                                 : QStringLiteral("reagiert nicht aufs Beenden, dieser Start läuft trotzdem")) +
                        QStringLiteral(" (") + (pfadText.isEmpty() ? QStringLiteral("unbekannter Pfad") : pfadText) +
                        QStringLiteral(", PID ") + QString::number(pid) + u')');
                    return Ergebnis::weiter;
                }
            }
        }
    }

    // A disposable copy gives way to an installed one.
    if (!pfadText.isEmpty()) {
        const QString heim = ohneSchraegstrich(u.heimOrdner());
        const bool andereWegwerf =
            istWegwerfPfad(pfadText) || pfadText.startsWith(heim + QStringLiteral("/Downloads/"));
        const QString eigener = u.eigenerPfad();
        if (andereWegwerf && !istWegwerfPfad(eigener) && istInstalliert(eigener, heim)) {
            bool beendet = true;
            if (gefunden && u.istUnsereAnwendung(pid)) {
                u.beendenBitten(pid);
                beendet = warteAufEnde(u, pid, std::chrono::seconds(2));
                if (!beendet) {
                    u.beendenErzwingen(pid);
                    beendet = warteAufEnde(u, pid, std::chrono::seconds(1));
                }
            } else if (gefunden) {
                beendet = false;
            }
            DiagnoseLog::schreiben(QStringLiteral("Wegwerf-Kopie aus ") + pfadText + QStringLiteral(" (PID ") +
                                   QString::number(pid) + QStringLiteral(") ") +
                                   (beendet
                                        ? QStringLiteral("beendet — Start aus dem Programme-Ordner übernimmt")
                                        : QStringLiteral("reagiert nicht aufs Beenden — dieser Start läuft trotzdem")));
            return Ergebnis::weiter;
        }
    }

    DiagnoseLog::schreiben(QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits aus ") +
                           (pfadText.isEmpty() ? QStringLiteral("unbekanntem Pfad") : pfadText) +
                           QStringLiteral(" (PID ") + QString::number(pid) + u')');
    u.uebergeben();
    u.schlafen(std::chrono::milliseconds(150));
    return Ergebnis::beenden;
}

} // namespace EinzelInstanz
