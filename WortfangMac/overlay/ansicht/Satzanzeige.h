#pragma once

#include "erscheinung/Farbe.h"

#include <QWidget>

// The sentence of the status line: 11 points, at most two lines, cut at the head so that the end
// of a long live text stays visible. Main thread.
class Satzanzeige : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxZeilen = 2;

    explicit Satzanzeige(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setFarbe(const Farbe& farbe);
    const Farbe& farbe() const { return m_farbe; }

    // The text as drawn at a width: whole, or "…" and its end when it needs more than two lines.
    static QString gekuerzt(const QString& text, const QFont& schrift, qreal breite);
    // The lines the text takes at a width.
    static int zeilen(const QString& text, const QFont& schrift, qreal breite);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QString m_text;
    Farbe m_farbe;
};
