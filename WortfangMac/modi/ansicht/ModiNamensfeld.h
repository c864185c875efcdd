#pragma once

#include <QLineEdit>

class QLabel;
class ModiUeberblendung;

// The name field of a bench column or a custom-mode card: one line in 10-point semibold, no frame,
// 3 points of room below the text and, while the mode's sentence takes effect, a 1-point line
// along the bottom in the ink colour (fading in and out with the kit's motion). While empty and
// not focused, a column shows its factory name over the field in the kit's label style; clicks
// go through to the field. `bearbeitet` reports only what the user typed, `fertig` the end of an
// edit (Return, Enter, the focus leaving). Main thread.
class ModiNamensfeld : public QLineEdit {
    Q_OBJECT
public:
    explicit ModiNamensfeld(QWidget* parent = nullptr);

    void setzen(const QString& text);
    // The line under the field: shown when the mode's sentence takes effect.
    void setWirkt(bool wirkt);
    bool wirkt() const { return m_wirkt; }
    // The label laid over the empty field (none: no label).
    void setUeberlagerung(const std::optional<QString>& text, bool kraeftig);
    bool ueberlagerungSichtbar() const;

Q_SIGNALS:
    void bearbeitet(const QString& text);
    void fertig(const QString& text);
    void fokusGeaendert();

protected:
    void focusInEvent(QFocusEvent* ereignis) override;
    void focusOutEvent(QFocusEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    bool m_wirkt = false;
    ModiUeberblendung* m_linie;
    QLabel* m_ueberlagerung;
};
