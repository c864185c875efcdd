/*
 * Decides whether the program starts at login by reading and writing desktop entries.
 * fuerDieseSitzung gathers the folders and the program path; aktiv then judges the entry on disk
 * at each call, and setzen changes nothing but the user's entry, through schreiben or by removing
 * it. No answer is cached, so an edit made by another program shows at the next aktiv call. A
 * failure comes back as a Fehler, which fehlerText turns into a sentence for the user.
 */
#include "einstellungen/linux/XdgAutostart.h"

#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"
#include "grund/Pfade.h"
#include "instanz/EinzelInstanz.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Autostart", text);
}

// The value of `schluessel` in the [Desktop Entry] group; none when absent.
std::optional<QString> wert(const QByteArray& inhalt, const QString& schluessel)
{
    // Each group header sets this anew, so a key of the same name in a later group, such as a
    // desktop action, is not taken.
    bool imEintrag = false;
    for (const QByteArray& roh : inhalt.split('\n')) {
        const QString zeile = QString::fromUtf8(roh).trimmed();
        if (zeile.startsWith(u'[')) {
            imEintrag = zeile == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!imEintrag || zeile.startsWith(u'#'))
            continue;
        // Position 0 would be an empty key and -1 a line without "="; both are skipped. Only the
        // first "=" splits, so "Exec=a=b" gives "a=b".
        const qsizetype gleich = zeile.indexOf(u'=');
        if (gleich > 0 && zeile.left(gleich).trimmed() == schluessel)
            return zeile.mid(gleich + 1).trimmed();
    }
    return std::nullopt;
}

// None means the file could not be opened; an empty file gives an empty array instead.
std::optional<QByteArray> lesen(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

QString Autostart::fehlerText(Fehler fehler)
{
    switch (fehler) {
    case Fehler::nichtInstalliert:
        return tr("Autostart geht nur mit der installierten Kopie — diese Wortfang-Kopie läuft aus einem "
                  "Build-Ordner (Installation: siehe README).");
    case Fehler::nichtSchreibbar:
        return tr("Der Autostart ließ sich nicht eintragen — ~/.config/autostart ist nicht beschreibbar. Unter "
                  "Systemeinstellungen → Autostart prüfen.");
    }
    return QString();
}

Autostart& Autostart::system()
{
    // Folders and program path are fixed at the first call, which needs an existing
    // QCoreApplication for applicationFilePath.
    static XdgAutostart autostart = XdgAutostart::fuerDieseSitzung();
    return autostart;
}

XdgAutostart::XdgAutostart(QString konfigOrdner, QStringList systemOrdner, QString programm, QString heimOrdner)
    : m_konfigOrdner(std::move(konfigOrdner))
    , m_systemOrdner(std::move(systemOrdner))
    , m_programm(std::move(programm))
    , m_heimOrdner(std::move(heimOrdner))
{}

XdgAutostart XdgAutostart::fuerDieseSitzung()
{
    QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString eigener = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // standardLocations lists the user's folder too. Left in, the user's own entry would pass for
    // a system one, and switching off would hide it instead of removing it.
    system.removeAll(eigener);
    return XdgAutostart(eigener, system, QCoreApplication::applicationFilePath(), Pfade::heimOrdner());
}

QString XdgAutostart::eintrag() const
{
    return m_konfigOrdner + QStringLiteral("/autostart/") + dateiName();
}

std::optional<QString> XdgAutostart::systemEintrag() const
{
    // The first folder holding the entry wins, so the list's order is its precedence.
    for (const QString& ordner : m_systemOrdner) {
        const QString pfad = ordner + QStringLiteral("/autostart/") + dateiName();
        if (QFile::exists(pfad))
            return pfad;
    }
    return std::nullopt;
}

bool XdgAutostart::startet(const QByteArray& inhalt)
{
    // An absent key never switches off: "Hidden=TRUE" does, "Hidden=1" or no such line does not.
    const auto falsch = [](const std::optional<QString>& w, const QString& aus) {
        return w && w->compare(aus, Qt::CaseInsensitive) == 0;
    };
    return !falsch(wert(inhalt, QStringLiteral("Hidden")), QStringLiteral("true")) &&
           !falsch(wert(inhalt, QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("false"));
}

bool XdgAutostart::aktiv()
{
    // The user's entry, when there is one, decides alone.
    if (QFile::exists(eintrag())) {
        // A user's entry that exists but cannot be read counts as off; the system's is not asked.
        const std::optional<QByteArray> inhalt = lesen(eintrag());
        return inhalt && startet(*inhalt);
    }
    const std::optional<QString> system = systemEintrag();
    if (!system)
        return false;
    const std::optional<QByteArray> inhalt = lesen(*system);
    return inhalt && startet(*inhalt);
}

QString XdgAutostart::execWert(const QString& programm)
{
    // Inside double quotes `"`, `` ` ``, `$` and `\` take a backslash; the string rule then doubles
    // every backslash, and `%` stands for itself only as "%%".
    QString innen;
    for (const QChar c : programm) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            innen += u'\\';
        innen += c;
    }
    // Has to follow the loop, because it also doubles the backslashes added there: "$" becomes
    // "\$" and then "\\$", while a single backslash ends up as four.
    innen.replace(u'\\', QStringLiteral("\\\\"));
    innen.replace(u'%', QStringLiteral("%%"));
    return u'"' + innen + u'"';
}

std::optional<Autostart::Fehler> XdgAutostart::schreiben(bool versteckt)
{
    QByteArray text = "[Desktop Entry]\nType=Application\nName=Wortfang\n";
    if (versteckt) {
        // Hides the system's entry of the same name.
        text += "Hidden=true\n";
    } else {
        text +=
            "Comment=Diktat per Tastenkürzel\nIcon=wortfang\nTerminal=false\nExec=" + execWert(m_programm).toUtf8() +
            "\nX-GNOME-Autostart-enabled=true\n";
    }
    // mkpath also succeeds when the folder is already there; it runs first because the entry is
    // written into that folder.
    if (!QDir().mkpath(m_konfigOrdner + QStringLiteral("/autostart"))) {
        DiagnoseLog::schreiben(QStringLiteral("Autostart: Ordner ") + Pfade::mitTilde(m_konfigOrdner) +
                               QStringLiteral("/autostart nicht anzulegen"));
        return Fehler::nichtSchreibbar;
    }
    if (const auto fehler = AtomareDatei::schreiben(eintrag(), text)) {
        DiagnoseLog::schreiben(QStringLiteral("Autostart: ") + dateiName() + QStringLiteral(" nicht geschrieben: ") +
                               fehler->grund());
        return Fehler::nichtSchreibbar;
    }
    return std::nullopt;
}

std::optional<Autostart::Fehler> XdgAutostart::setzen(bool an)
{
    // Only switching on checks the program path, so a copy from a build folder can still switch
    // off. Writing also replaces an earlier hidden entry.
    if (an) {
        // A build folder goes away; an entry pointing there would start nothing, or something else.
        // A line break cannot stand in an entry at all.
        if (m_programm.isEmpty() || m_programm.contains(u'\n') || m_programm.contains(u'\r') ||
            EinzelInstanz::laeuftAusserhalbProgrammeOrdner(m_programm, m_heimOrdner)) {
            DiagnoseLog::schreiben(QStringLiteral("Autostart: nur die installierte Kopie startet bei der Anmeldung"));
            return Fehler::nichtInstalliert;
        }
        const std::optional<Fehler> fehler = schreiben(false);
        DiagnoseLog::schreiben(fehler ? QStringLiteral("Autostart: Eintrag nicht geschrieben")
                                      : QStringLiteral("Autostart: eingetragen"));
        return fehler;
    }
    // Removing the user's entry would let the system's take effect again, so it is overridden with
    // "Hidden=true"; aktiv then reads that entry and answers false.
    if (systemEintrag())
        return schreiben(true);
    // An entry that is already gone counts as success, so switching off twice is no error.
    if (QFile::exists(eintrag()) && !QFile::remove(eintrag())) {
        DiagnoseLog::schreiben(QStringLiteral("Autostart: Eintrag nicht entfernt"));
        return Fehler::nichtSchreibbar;
    }
    DiagnoseLog::schreiben(QStringLiteral("Autostart: ausgetragen"));
    return std::nullopt;
}
