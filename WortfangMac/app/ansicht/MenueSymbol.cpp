/*
 * Turns a dictation phase into one of three icon states and supplies the matching tray icon. An
 * icon is drawn from an SVG resource in the state's colour when first requested, then served from
 * a store shared by all callers.
 */
#include "app/ansicht/MenueSymbol.h"

#include "erscheinung/Farbpalette.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <optional>

namespace MenueSymbol {

namespace {

// The drawings use black as their one colour; it is replaced by the colour of the state.
QByteArray zeichnung(const QString& datei, const QColor& farbe)
{
    QFile f(datei);
    // An unreadable file yields empty data, which the renderer rejects, so bauen() ends in its
    // transparent fallback.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = f.readAll();
    // The replacement is plain text: only black written exactly as #000000 changes colour.
    svg.replace("#000000", farbe.name(QColor::HexRgb).toLatin1());
    return svg;
}

Bild bauen(Zustand zustand)
{
    const bool achtung = zustand == Zustand::achtung;
    // Trays on Linux do not tint template images; the desktop's text colour stands in for the tint.
    const QColor farbe = achtung ? Farbpalette::signal().aktuell()
                                 : QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const QString datei = zustand == Zustand::aktiv ? QStringLiteral(":/symbole/mikrofon-gefuellt.svg")
                                                    : QStringLiteral(":/symbole/mikrofon.svg");
    QSvgRenderer zeichner(zeichnung(datei, farbe));
    Bild bild;
    bild.beschreibung = QStringLiteral("Wortfang");
    // The attention icon is not a mask, since a platform that tints masks would overwrite its
    // signal colour.
    bild.maske = !achtung;
    if (!zeichner.isValid()) {
        QPixmap leer(18, 18);
        leer.fill(Qt::transparent);
        bild.icon.addPixmap(leer);
    } else {
        for (const int kante : {16, 18, 22, 24, 32, 48, 64}) {
            QPixmap bildpunkte(kante, kante);
            bildpunkte.fill(Qt::transparent);
            QPainter maler(&bildpunkte);
            zeichner.render(&maler);
            // Painting has to end before the pixmap is copied into the icon.
            maler.end();
            bild.icon.addPixmap(bildpunkte);
        }
    }
    bild.icon.setIsMask(bild.maske);
    return bild;
}

} // namespace

Zustand zustand(const MacDiktatPhase& phase)
{
    switch (phase.fall) {
    case MacDiktatPhase::Fall::nimmtAuf:
    case MacDiktatPhase::Fall::verarbeitet:
        return Zustand::aktiv;
    case MacDiktatPhase::Fall::fehler:
        return Zustand::achtung;
    case MacDiktatPhase::Fall::bereit:
    case MacDiktatPhase::Fall::laedt:
    case MacDiktatPhase::Fall::fertig:
        return Zustand::ruhe;
    }
    // Reached only for a value outside the enum; leaving out a default lets the compiler warn
    // about an unhandled phase.
    return Zustand::ruhe;
}

const Bild& bild(Zustand zustand)
{
    static std::array<std::optional<Bild>, 3> vorrat;
    // The state's number is the index, so the states must stay within 0 to 2; at() throws beyond
    // that.
    std::optional<Bild>& platz = vorrat.at(std::size_t(zustand));
    if (!platz)
        platz = bauen(zustand);
    return *platz;
}

} // namespace MenueSymbol
