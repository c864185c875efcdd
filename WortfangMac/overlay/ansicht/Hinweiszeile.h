#pragma once

#include "overlay/OverlayZustand.h"

#include <QWidget>

class OverlaySchatten;
class OverlayTaste;
class QHBoxLayout;
class QLabel;

// The hint row above the display: the hint's text in 11 points semibold, wrapped without a line
// limit, with the hint's button as a key cap at its end. A warning is amber-tinted with an amber
// strip at its leading edge; an information is plain. At most 380 points wide, with a soft shadow.
// Main thread.
class Hinweiszeile : public QWidget {
    Q_OBJECT
public:
    static constexpr int breite = 380;

    explicit Hinweiszeile(QWidget* parent = nullptr);

    void setHinweis(const QString& text, HinweisArt art, const std::optional<OverlayAktion>& aktion);

    QString text() const;
    HinweisArt art() const { return m_art; }
    // The button of the hint; null without one.
    OverlayTaste* knopf() const { return m_knopf; }

Q_SIGNALS:
    // The button was pressed (its action is run by the receiver).
    void knopfGedrueckt();

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void farbenSetzen();
    void raenderSetzen();

    HinweisArt m_art = HinweisArt::warnung;
    QLabel* m_text;
    OverlayTaste* m_knopf = nullptr;
    QHBoxLayout* m_zeile;
    OverlaySchatten* m_schatten;
};
