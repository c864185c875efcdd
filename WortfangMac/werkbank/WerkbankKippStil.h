#pragma once

#include "erscheinung/Farbe.h"

#include <QRect>
#include <QString>

class QFont;
class QPainter;

// The look of every on/off switch of the kit, drawn for one configuration: the label at the left
// (wrapping), a flexible space of at least 8, the 38 × 22 track with its 16 × 16 knob and the state
// word "AN"/"AUS" in a 26-point box at the right; children 10 apart, the row at least 26 high.
// `stellung` runs from 0 (knob left, off colours) to 1 (knob right, on colours) while the value
// changes. Stateless apart from `bedienbar`; the widget that uses it is WerkbankKippschalter.
struct WerkbankKippStil {
    static constexpr int luecke = 10;
    static constexpr int mindestRaum = 8;
    static constexpr int spurBreite = 38;
    static constexpr int spurHoehe = 22;
    static constexpr int wortBreite = 26;
    static constexpr int mindestHoehe = 26;
    static constexpr int knopfGroesse = 16;
    static constexpr int knopfEinzug = 2;
    // Everything right of the label: the gaps, the least flexible space, the track and the word.
    static constexpr int festerTeil = luecke + mindestRaum + luecke + spurBreite + luecke + wortBreite;

    struct Konfiguration {
        QString beschriftung;
        bool wert = false;
        qreal stellung = 0.0;
    };

    bool bedienbar = true;

    static QString zustandsWort(bool wert);
    // The row's height for a width, with the label wrapped into what is left of it.
    static int hoeheFuerBreite(const QFont& schrift, const QString& beschriftung, int breite);
    static QRect spurRahmen(const QRect& zeile);
    static QRect beschriftungsRahmen(const QRect& zeile);

    void zeichnen(QPainter& maler, const QRect& zeile, const Konfiguration& konfiguration,
                  Erscheinung erscheinung) const;
};
