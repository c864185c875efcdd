/*
 * Resolves which appearance a widget is drawn in and supplies the fonts, shapes and layers the kit
 * paints with. A colour lookup first searches the table of forced widgets, then falls back to the
 * application's appearance. Forcing changes that table and then refreshes the subtree, because
 * bound palettes hold finished colours and don't look them up while painting.
 */
#include "werkbank/WerkbankAussehen.h"

#include "erscheinung/Erscheinungsbild.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// The widgets drawn in a fixed appearance. Asked for every colour of every paint: a plain table
// instead of a property lookup per ancestor (which searched the meta-objects by name each time);
// empty in the application, so the answer there is the application's appearance at once.
QHash<const QWidget*, Erscheinung>& erzwungene()
{
    static QHash<const QWidget*, Erscheinung> tabelle;
    return tabelle;
}

} // namespace

namespace WerkbankAussehen {

Erscheinung erscheinung(const QWidget* widget)
{
    const QHash<const QWidget*, Erscheinung>& tabelle = erzwungene();
    if (!tabelle.isEmpty()) {
        // The nearest entry wins, so a widget forced inside a forced ancestor keeps its own. The
        // walk doesn't stop at window borders: a dialog with a parent inherits too.
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            const auto erzwungen = tabelle.constFind(w);
            if (erzwungen != tabelle.constEnd())
                return *erzwungen;
        }
    }
    return Erscheinungsbild::shared().aktuell();
}

QColor farbe(const QWidget* widget, const Farbe& f)
{
    return f.fuer(erscheinung(widget));
}

void erzwingen(QWidget* widget, std::optional<Erscheinung> erscheinung)
{
    QHash<const QWidget*, Erscheinung>& tabelle = erzwungene();
    if (erscheinung) {
        // Connected only when the widget enters the table, so changing a forced value adds no
        // second connection.
        if (!tabelle.contains(widget)) {
            // A widget that goes leaves the table before its address can be reused.
            QObject::connect(widget, &QObject::destroyed, widget, [widget] { erzwungene().remove(widget); });
        }
        tabelle.insert(widget, *erscheinung);
    } else {
        tabelle.remove(widget);
    }
    // The table must be updated before this, since each binding resolves its colour anew. The
    // search is recursive and includes the widget's own bindings.
    for (WerkbankFarbBindung* bindung : widget->findChildren<WerkbankFarbBindung*>())
        bindung->anwenden();
    widget->update();
    for (QWidget* kind : widget->findChildren<QWidget*>())
        kind->update();
}

void nachfuehren(QWidget* widget)
{
    // The widget is the context object, so the connection ends with it and the lambda can't run on
    // a deleted widget.
    QObject::connect(&Erscheinungsbild::shared(), &Erscheinungsbild::geaendert, widget, [widget] { widget->update(); });
}

QFont schrift(qreal groesse, QFont::Weight gewicht)
{
    QFont f = QGuiApplication::font();
    // Pixel sizes are whole numbers: 12.5 becomes 13.
    f.setPixelSize(qRound(groesse));
    f.setWeight(gewicht);
    return f;
}

QFont festbreite(qreal groesse)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(qRound(groesse));
    f.setWeight(QFont::Normal);
    return f;
}

QPainterPath abgerundet(const QRectF& rahmen, qreal radius)
{
    QPainterPath pfad;
    pfad.addRoundedRect(rahmen, radius, radius);
    return pfad;
}

void randInnen(QPainter& maler, const QRectF& rahmen, qreal radius, const QColor& farbe)
{
    maler.save();
    maler.setPen(QPen(farbe, 1.0));
    maler.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the line's width: for edges 0
    // and 20 it runs at 0.5 and 19.5 and covers 0 to 1 and 19 to 20. The radius shrinks equally,
    // from 2 to 1.5, but not below 0.
    maler.drawPath(abgerundet(rahmen.adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(0.0, radius - 0.5)));
    maler.restore();
}

QColor mischen(const QColor& a, const QColor& b, qreal t)
{
    // With t = 0.25, 0.2 and 0.6 give 0.3.
    const auto l = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor c;
    c.setRgbF(l(a.redF(), b.redF()), l(a.greenF(), b.greenF()), l(a.blueF(), b.blueF()), l(a.alphaF(), b.alphaF()));
    return c;
}

void alsEbene(QPainter& maler, const QWidget* widget, qreal deckkraft, const std::function<void(QPainter&)>& zeichnen)
{
    if (deckkraft >= 1.0) {
        zeichnen(maler);
        return;
    }
    const qreal dpr = widget->devicePixelRatioF();
    // Sized in device pixels to stay sharp: 100 × 20 at a ratio of 1.5 needs 150 × 30.
    QPixmap ebene(widget->size() * dpr);
    ebene.setDevicePixelRatio(dpr);
    ebene.fill(Qt::transparent);
    {
        QPainter innen(&ebene);
        // A new painter starts with defaults; only hints and font are carried over, so the
        // callback must set pen and brush itself.
        innen.setRenderHints(maler.renderHints());
        innen.setFont(maler.font());
        zeichnen(innen);
    }
    maler.save();
    maler.setOpacity(deckkraft);
    // Drawn at the origin, so the painter must be using the widget's coordinates.
    maler.drawPixmap(0, 0, ebene);
    maler.restore();
}

} // namespace WerkbankAussehen
