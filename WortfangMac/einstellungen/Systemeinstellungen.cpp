/*
 * Leads the user from a missing right to the system setting behind it. For the microphone it walks
 * a fixed table of settings programs and starts the first that fits the desktop, is installed and
 * launches; if none does, the overlay shows a warning. For accessibility it sets a property on the
 * session bus and shows the hint about restarting programs. Both ways run on the calling thread,
 * and the bus call blocks it until the answer or the timeout.
 */
#include "einstellungen/Systemeinstellungen.h"

#include "grund/DiagnoseLog.h"
#include "overlay/OverlayFenster.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Settings programs with their sound page, by desktop; fixed names only, nothing from outside.
struct Klangseite {
    QString desktop; // part of XDG_CURRENT_DESKTOP, empty for any
    QString programm;
    QStringList argumente;
};

// Tried from top to bottom, so the rows bound to a desktop must stay ahead of those for any. On a
// desktop called "sway" the first three are skipped and pavucontrol is tried first; on GNOME
// without its own program the search also goes on to pavucontrol.
const QList<Klangseite>& klangseiten()
{
    static const QList<Klangseite> liste{
        {QStringLiteral("GNOME"), QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("KDE"), QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("XFCE"), QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}},
        {QString(), QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}},
        {QString(), QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QString(), QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
    };
    return liste;
}

// Whether one of the programs started.
bool klangEinstellungenOeffnen()
{
    // The variable may name several desktops: "ubuntu:GNOME" becomes two entries, and the second
    // matches the GNOME row whatever its case.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const Klangseite& seite : klangseiten()) {
        if (!seite.desktop.isEmpty() && !desktops.contains(seite.desktop, Qt::CaseInsensitive))
            continue;
        const QString pfad = QStandardPaths::findExecutable(seite.programm);
        if (pfad.isEmpty())
            continue;
        // Detached, so the settings program outlives this application. A failed start is no end:
        // the next row gets its turn.
        if (QProcess::startDetached(pfad, seite.argumente))
            return true;
    }
    DiagnoseLog::schreiben(QStringLiteral("Ton-Einstellungen: kein Einstellungsprogramm gestartet"));
    return false;
}

void bedienungshilfenEinschalten()
{
    QDBusMessage aufruf =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set takes interface, name and a variant. The bool has to be wrapped in QDBusVariant, or it
    // would travel as a plain boolean and the signature would not match.
    aufruf << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    // Waits at most two seconds, and the event loop stands still meanwhile; a longer timeout would
    // freeze the windows for that time.
    const QDBusMessage antwort = QDBusConnection::sessionBus().call(aufruf, QDBus::Block, 2000);
    if (antwort.type() == QDBusMessage::ErrorMessage)
        DiagnoseLog::schreiben(QStringLiteral("Bedienungshilfen-Bus nicht einschaltbar: ") + antwort.errorName());
}

} // namespace

QString Systemeinstellungen::neustartHinweis()
{
    return QCoreApplication::translate(
        "Systemeinstellungen", "Bedienungshilfen sind eingeschaltet. Programme, die schon liefen, bitte neu starten, "
                               "damit Wortfang in sie schreiben kann.");
}

QString Systemeinstellungen::keineKlangEinstellungenText()
{
    return QCoreApplication::translate(
        "Systemeinstellungen",
        "Keine Toneinstellungen gefunden — weder gnome-control-center noch systemsettings noch "
        "pavucontrol ist installiert. Das Mikrofon in den Toneinstellungen des Desktops prüfen.");
}

void Systemeinstellungen::datenschutzOeffnen(Bereich bereich)
{
    switch (bereich) {
    case Bereich::mikrofon:
        // A button that cannot act says so rather than doing nothing.
        if (!klangEinstellungenOeffnen())
            OverlayFenster::shared().hinweis(keineKlangEinstellungenText(), HinweisArt::warnung);
        return;
    case Bereich::bedienungshilfen:
        bedienungshilfenEinschalten();
        OverlayFenster::shared().hinweis(neustartHinweis(), HinweisArt::info);
        return;
    }
}
