#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class ModiUeberblendung;

// The result window of a bench column or a custom-mode card: the example in 11 points on a dark
// display surface that stays dark in both appearances, like an instrument's display, with an inner
// shadow, a border, a dot in each corner and a fixed height of 168 points; the text wraps, scrolls
// and can be selected. A grey example is drawn in the display's grey; the change fades with the
// kit's motion. Main thread.
class ModiMessfenster : public QWidget {
    Q_OBJECT
public:
    static constexpr int hoehe = 168;

    explicit ModiMessfenster(QWidget* parent = nullptr);

    void setzen(const QString& text, bool grau);
    QString text() const;
    bool grau() const { return m_istGrau; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    void farbeAnwenden();

    QScrollArea* m_rollbereich;
    QLabel* m_text;
    bool m_istGrau = true;
    ModiUeberblendung* m_grau;
};
