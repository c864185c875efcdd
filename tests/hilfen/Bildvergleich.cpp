/*
 * Shows a widget on a themed window, grabs it as an image and measures it against a stored PNG.
 * `buehne` builds the window; `pruefen` grabs it and either saves the grab as the new reference or
 * hands both images to `vergleichen`, whose two figures must both lie within the tolerance. An
 * empty string stands for success, any other text for the reason of the failure.
 */
#include "Bildvergleich.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace Bildvergleich {

Abweichung vergleichen(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return {};
    qint64 abweichend = 0;
    qint64 summe = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The channel that differs most stands for the pixel: opaque (10, 20, 30) against (10,
            // 70, 35) gives 50, which adds 50 to the sum and counts as deviating.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            summe += d;
            if (d > 40)
                ++abweichend;
        }
    }
    // Converting before multiplying keeps the pixel count out of int range limits and makes both
    // divisions below fractional.
    const double n = double(a.width()) * a.height();
    return {abweichend / n, summe / n};
}

std::unique_ptr<QWidget> buehne(QWidget* stueck, Erscheinung e, int breite)
{
    auto fenster = std::make_unique<QWidget>();
    QPalette p = fenster->palette();
    p.setColor(QPalette::Window, Farbpalette::grund().fuer(e));
    fenster->setPalette(p);
    fenster->setAutoFillBackground(true);
    auto* stapel = new QVBoxLayout(fenster.get());
    stapel->setContentsMargins(10, 10, 10, 10);
    // The layout makes the window the parent of `stueck`, so the returned window deletes it; the
    // caller must not do so as well.
    stapel->addWidget(stueck);
    WerkbankAussehen::erzwingen(fenster.get(), e);
    fenster->setFixedWidth(breite);
    // A window does not follow its content's height-for-width on its own.
    if (stapel->hasHeightForWidth())
        fenster->setFixedHeight(stapel->totalHeightForWidth(breite));
    else
        fenster->adjustSize();
    fenster->show();
    return fenster;
}

QString pruefen(QWidget* fenster, const QString& name, Toleranz toleranz)
{
    const QImage bild = fenster->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString ordner = qEnvironmentVariable("WORTFANG_TESTDATEN") + QStringLiteral("/referenzbilder");
    const QString pfad = ordner + u'/' + name + QStringLiteral(".png");
    // Being set is enough, whatever the value. A run in this mode compares nothing and fails only
    // when the file cannot be saved.
    if (qEnvironmentVariableIsSet("WORTFANG_REFERENZBILDER_SCHREIBEN")) {
        QDir().mkpath(ordner);
        return bild.save(pfad) ? QString() : QStringLiteral("cannot write ") + pfad;
    }
    const QImage referenz(pfad);
    if (referenz.isNull())
        return QStringLiteral("no reference image ") + pfad;
    const Abweichung a = vergleichen(bild, referenz.convertToFormat(QImage::Format_ARGB32));
    if (a.anteil <= toleranz.anteil && a.mittel <= toleranz.mittel)
        return {};
    const QString ist = QDir::temp().filePath(name + QStringLiteral("-ist.png"));
    bild.save(ist);
    return QStringLiteral("%1 differs from its reference (%2 % of pixels, mean %3); see %4")
        .arg(name)
        .arg(a.anteil * 100, 0, 'f', 2)
        .arg(a.mittel, 0, 'f', 2)
        .arg(ist);
}

QString nameVon(Erscheinung e)
{
    return e == Erscheinung::dunkel ? QStringLiteral("dunkel") : QStringLiteral("hell");
}

} // namespace Bildvergleich
