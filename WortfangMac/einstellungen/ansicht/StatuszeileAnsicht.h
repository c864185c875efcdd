#pragma once

#include "einstellungen/Statuszeile.h"

#include <QWidget>

#include <optional>

class QLabel;

// A status row: an 8 × 8 mark (a square in the accent, warning or muted colour, or three accent
// bars in an outline while something runs), the text, and at the trailing end an optional value in
// the secondary ink. The mark sits 1.5 points below the text's first baseline. Read by screen
// readers as one element: the state's spoken name, ": ", the text and " — " with the value.
class StatuszeileAnsicht : public QWidget {
    Q_OBJECT
public:
    static constexpr int markenGroesse = 8;
    static constexpr int luecke = 9;

    explicit StatuszeileAnsicht(Statuszeile::Stand stand = Statuszeile::Stand::offen, const QString& titel = QString(),
                                std::optional<QString> wert = std::nullopt, QWidget* parent = nullptr);

    void setzen(Statuszeile::Stand stand, const QString& titel, std::optional<QString> wert = std::nullopt);

    Statuszeile::Stand stand() const { return m_stand; }
    QString titel() const;
    std::optional<QString> wert() const;
    QLabel* titelEtikett() const { return m_titel; }
    QLabel* wertEtikett() const { return m_wert; }
    QWidget* marke() const;

    // The accessible label: "<state>: <text>", and " — <value>" when there is one.
    static QString vorlesetext(Statuszeile::Stand stand, const QString& titel, const std::optional<QString>& wert);

private:
    class Marke;

    Statuszeile::Stand m_stand;
    Marke* m_marke;
    QLabel* m_titel;
    QLabel* m_wert;
};
