#pragma once

#include <QWidget>

class QLabel;

// A read-out row: the title at the left in the surrounding font, the value at the right in the
// secondary ink (monospaced 12 on request), selectable and copyable, wrapping with right-aligned
// lines when it is too long. Children centred vertically, at least 26 points apart (9, a flexible
// space of at least 8, 9); the row is at least 19 points high.
class WerkbankAblesezeile : public QWidget {
    Q_OBJECT
public:
    static constexpr int mindestHoehe = 19;
    static constexpr int mindestLuecke = 9 + 8 + 9;

    WerkbankAblesezeile(const QString& titel, const QString& wert, bool monospaced = false, QWidget* parent = nullptr);

    QLabel* titelEtikett() const { return m_titel; }
    QLabel* wertEtikett() const { return m_wert; }

private:
    QLabel* m_titel;
    QLabel* m_wert;
};
