/*
 * Opens addresses through QDesktopServices and asks the file manager over D-Bus to select a file.
 */
#include "erscheinung/linux/DesktopArbeitsflaeche.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

bool DesktopArbeitsflaeche::oeffnen(const QUrl& adresse)
{
    return QDesktopServices::openUrl(adresse);
}

void DesktopArbeitsflaeche::zeigen(const QString& datei)
{
    // The desktop's file manager selects the file; without one the folder opens.
    QDBusMessage zeigen = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, not paths, and a startup id, left empty here.
    zeigen << QStringList{QUrl::fromLocalFile(datei).toString()} << QString();
    // Blocks the caller for up to 2000 ms; a timeout also yields an error message, so the folder
    // opens then too.
    const QDBusMessage antwort = QDBusConnection::sessionBus().call(zeigen, QDBus::Block, 2000);
    if (antwort.type() != QDBusMessage::ReplyMessage)
        oeffnen(QUrl::fromLocalFile(QFileInfo(datei).absolutePath()));
}
