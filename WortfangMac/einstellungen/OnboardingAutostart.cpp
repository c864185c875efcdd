/*
 * Builds the text of a desktop entry and puts it on disk in one step. ordner() picks the folder,
 * and eintragen() creates the folder it is given, asks execWert() for the command and commits the
 * file. A failure at each checked step comes back as text, while none means that the entry is in
 * place.
 */
#include "einstellungen/OnboardingAutostart.h"

#include <QDir>
#include <QSaveFile>

namespace OnboardingAutostart {

QString ordner()
{
    // Only an absolute path counts: an unset, empty or relative value falls back to .config in the
    // home folder.
    const QString konfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString basis = konfig.startsWith(u'/') ? konfig : QDir::homePath() + QStringLiteral("/.config");
    return basis + QStringLiteral("/autostart");
}

QString execWert(const QString& programm)
{
    // The backslash is in this set, so a path returned unquoted has none left to escape.
    static const QString reserviert = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool zitieren = false;
    for (const QChar c : programm)
        zitieren |= reserviert.contains(c);
    QString wert = programm;
    // "%" starts a field code in any Exec value; inside quotes `"`, "`", "$" and "\" are escaped.
    wert.replace(u'%', QStringLiteral("%%"));
    if (!zitieren)
        return wert;
    // Traced for /opt/a$b: this loop gives /opt/a\$b, the doubling below /opt/a\\$b, then come the
    // quotes. In the reverse order the backslashes added here would stay single.
    QString escaped;
    for (const QChar c : std::as_const(wert)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    // The value is a string too: its backslashes are escaped once more.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + escaped + u'"';
}

std::optional<QString> eintragen(const QString& programm, const QString& zielOrdner)
{
    if (!QDir().mkpath(zielOrdner))
        return QStringLiteral("Ordner nicht anlegbar: ") + zielOrdner;
    // QSaveFile writes to a temporary file, so an older entry stays intact until commit()
    // succeeds.
    QSaveFile datei(zielOrdner + QStringLiteral("/wortfang.desktop"));
    if (!datei.open(QIODevice::WriteOnly))
        return datei.errorString();
    const QString inhalt = QStringLiteral("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Wortfang\n"
                                          "Exec=") +
                           execWert(programm) +
                           QStringLiteral("\n"
                                          "Icon=wortfang\n"
                                          "Terminal=false\n"
                                          "X-GNOME-Autostart-enabled=true\n");
    // The result needs no check here: a failed write makes commit() fail.
    datei.write(inhalt.toUtf8());
    if (!datei.commit())
        return datei.errorString();
    return std::nullopt;
}

} // namespace OnboardingAutostart
