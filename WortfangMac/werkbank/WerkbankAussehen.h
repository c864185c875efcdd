#pragma once

#include "erscheinung/Farbe.h"

#include <QFont>
#include <QPainterPath>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

// What the Werkbank widgets share: the appearance a widget is drawn in (its own or an ancestor's
// forced one, else the application's), the fonts of the kit at sizes in device-independent pixels
// (the kit's points), and the rounded shapes with their 1-point borders inside the edge. Main thread.
namespace WerkbankAussehen {

inline constexpr qreal eckRadius = 2.0;
inline constexpr qreal gesperrtDeckkraft = 0.4;

Erscheinung erscheinung(const QWidget* widget);
QColor farbe(const QWidget* widget, const Farbe& farbe);

// Draws `widget` and its descendants in a fixed appearance (none: follow the application again).
void erzwingen(QWidget* widget, std::optional<Erscheinung> erscheinung);
// Repaints `widget` whenever the application's appearance flips.
void nachfuehren(QWidget* widget);

// The system font at `groesse` pixels and the given weight; the monospaced system font.
QFont schrift(qreal groesse, QFont::Weight gewicht = QFont::Normal);
QFont festbreite(qreal groesse);

QPainterPath abgerundet(const QRectF& rahmen, qreal radius = eckRadius);
// A 1-pixel line along the inside of a rounded rectangle.
void randInnen(QPainter& maler, const QRectF& rahmen, qreal radius, const QColor& farbe);
// Linear blend from `a` (t = 0) to `b` (t = 1), alpha included.
QColor mischen(const QColor& a, const QColor& b, qreal t);
// Paints `zeichnen` as one layer at the given opacity (a disabled control fades as a whole, not
// layer by layer).
void alsEbene(QPainter& maler, const QWidget* widget, qreal deckkraft, const std::function<void(QPainter&)>& zeichnen);

} // namespace WerkbankAussehen
