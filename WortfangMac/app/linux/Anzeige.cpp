/*
 * Probes the X server by opening a connection and closing it again, and turns a failure into a
 * sentence for the user.
 */
#include "app/linux/Anzeige.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace Anzeige {

std::optional<QString> fehlt()
{
    const QByteArray plattform = qgetenv("QT_QPA_PLATFORM");
    // Compared by prefix, because Qt lets options follow the platform name after a colon.
    if (plattform.startsWith("offscreen") || plattform.startsWith("minimal") || plattform.startsWith("vnc"))
        return std::nullopt;
    const QByteArray anzeige = qgetenv("DISPLAY");
    if (anzeige.isEmpty())
        return QStringLiteral("keine Anzeige gefunden (DISPLAY ist nicht gesetzt). Wortfang braucht eine grafische "
                              "Sitzung mit X11 oder XWayland.");
    xcb_connection_t* verbindung = xcb_connect(anzeige.constData(), nullptr);
    const int fehler = xcb_connection_has_error(verbindung);
    // xcb_connect returns an object even when it fails, so it is released on both paths, after the
    // error was read.
    xcb_disconnect(verbindung);
    if (fehler)
        return QStringLiteral("die Anzeige ") + QString::fromLocal8Bit(anzeige) +
               QStringLiteral(" ist nicht erreichbar. Wortfang braucht eine grafische Sitzung mit X11 oder XWayland.");
    return std::nullopt;
}

} // namespace Anzeige
