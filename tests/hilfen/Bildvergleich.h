#pragma once

#include "erscheinung/Erscheinungsbild.h"

#include <QImage>
#include <QString>
#include <QtTest>

#include <memory>

class QWidget;

// Screenshots of widgets compared against reference images on one platform (offscreen). The
// references lie in "referenzbilder" beside the test's sources (WORTFANG_TESTDATEN); with
// WORTFANG_REFERENZBILDER_SCHREIBEN set they are written afresh instead of compared.
namespace Bildvergleich {

// How far two images differ: the share of pixels with a channel off by more than 40, and the mean
// channel difference. Images of different sizes differ entirely.
struct Abweichung {
    double anteil = 1.0;
    double mittel = 255.0;
};

// What a comparison lets pass: small anti-aliasing and font differences, not a moved edge.
struct Toleranz {
    double anteil = 0.005;
    double mittel = 2.0;
};

Abweichung vergleichen(const QImage& a, const QImage& b);

// A piece of a view on the window background of an appearance, shown offscreen at this width.
std::unique_ptr<QWidget> buehne(QWidget* stueck, Erscheinung e, int breite);

// The window's screenshot against the reference `name`.png: empty when it matches, else why not
// (the actual image is saved to the temporary folder and named).
QString pruefen(QWidget* fenster, const QString& name, Toleranz toleranz = {});

QString nameVon(Erscheinung e);

} // namespace Bildvergleich

#define BILD_PRUEFEN(fenster, name)                                                                                    \
    do {                                                                                                               \
        const QString bildFehler_ = Bildvergleich::pruefen((fenster), (name));                                         \
        QVERIFY2(bildFehler_.isEmpty(), qPrintable(bildFehler_));                                                      \
    } while (false)
