#pragma once

#include "erscheinung/Farbe.h"

#include <QPlainTextEdit>

// A borderless text field that grows with its text (or, while empty, its example text) between a
// least and a most number of lines and scrolls beyond. `bearbeitet` reports only what the user
// typed, never a text set in code; `setzen` keeps the cursor where it was. `fokusGeaendert` tells
// the owner to redraw. Main thread.
class ModiTextfeld : public QPlainTextEdit {
    Q_OBJECT
public:
    ModiTextfeld(int minZeilen, int maxZeilen, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setzen(const QString& text);
    void setTextFarbe(const Farbe& farbe);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void bearbeitet(const QString& text);
    void fokusGeaendert();

protected:
    void focusInEvent(QFocusEvent* ereignis) override;
    void focusOutEvent(QFocusEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;

private:
    int hoeheFuerZeilen(int zeilen) const;
    void hoeheAnpassen();

    int m_minZeilen;
    int m_maxZeilen;
    bool m_imCode = false;
};
