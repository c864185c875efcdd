#pragma once

#include "erscheinung/Farbe.h"
#include "werkbank/WerkbankTaste.h"

// A push button of the kit that shows a small drawn symbol instead of a label: a cross ("xmark"),
// a waste bin ("trash") or a filled waste bin ("trash.fill"), in a palette colour. Main thread.
class ModiSymbolTaste : public WerkbankTaste {
    Q_OBJECT
public:
    enum class Symbol { kreuz, eimer, eimerVoll };

    explicit ModiSymbolTaste(Symbol symbol, const Farbe& farbe, QWidget* parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    Farbe farbe() const { return m_farbe; }
    void setSymbol(Symbol symbol, const Farbe& farbe);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Symbol m_symbol;
    Farbe m_farbe;
};
