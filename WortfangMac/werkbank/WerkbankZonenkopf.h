#pragma once

#include <QWidget>

#include <optional>

class WerkbankSchriftzug;

// A section header: the title in the label style (10, upper case, one line, cut when too long), the
// ruler over the remaining width and, when given, a monospaced read-out at the right end; one row
// 15 points high, children 9 apart, with 8 points of space below. Read by screen readers as one
// heading.
class WerkbankZonenkopf : public QWidget {
    Q_OBJECT
public:
    static constexpr int zeilenHoehe = 15;
    static constexpr int abstandUnten = 8;
    static constexpr int luecke = 9;

    explicit WerkbankZonenkopf(const QString& text, std::optional<QString> ableser = std::nullopt,
                               QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // A new title (status sections name the current shortcut in theirs).
    void setText(const QString& text);
    std::optional<QString> ableser() const { return m_ableser; }

private:
    QString m_text;
    std::optional<QString> m_ableser;
    WerkbankSchriftzug* m_titel = nullptr;
};
