#pragma once

#include <QLabel>

// A footnote under a control or panel: 11-point text over the full width, wrapped onto as many
// lines as it needs, 6 points below what comes before; in the orange text colour when `scharf`.
class WerkbankFusstext : public QLabel {
    Q_OBJECT
public:
    static constexpr int abstandOben = 6;

    WerkbankFusstext(const QString& text, bool scharf = false, QWidget* parent = nullptr);

    bool scharf() const { return m_scharf; }

private:
    bool m_scharf;
};
