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

void klangEinstellungenOeffnen()
{
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const Klangseite& seite : klangseiten()) {
        if (!seite.desktop.isEmpty() && !desktops.contains(seite.desktop, Qt::CaseInsensitive))
            continue;
        const QString pfad = QStandardPaths::findExecutable(seite.programm);
        if (pfad.isEmpty())
            continue;
        if (QProcess::startDetached(pfad, seite.argumente))
            return;
    }
}

void bedienungshilfenEinschalten()
{
    QDBusMessage aufruf =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    aufruf << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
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

void Systemeinstellungen::datenschutzOeffnen(Bereich bereich)
{
    switch (bereich) {
    case Bereich::mikrofon:
        klangEinstellungenOeffnen();
        return;
    case Bereich::bedienungshilfen:
        bedienungshilfenEinschalten();
        OverlayFenster::shared().hinweis(neustartHinweis(), HinweisArt::info);
        return;
    }
}
