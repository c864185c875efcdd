#pragma once

#include <QWidget>

class QVBoxLayout;

// A panel around a group of rows: the rows stacked without spacing at the full width, 12 points
// from the sides and `polsterung` points from top and bottom, on a rounded surface (radius 2) with
// a 1-point border inside its edge.
class WerkbankPlatte : public QWidget {
    Q_OBJECT
public:
    static constexpr int seitenEinzug = 12;

    explicit WerkbankPlatte(qreal polsterung = 0, QWidget* parent = nullptr);

    // Appends a row.
    void hinzufuegen(QWidget* zeile);
    QVBoxLayout* inhalt() const { return m_inhalt; }
    qreal polsterung() const { return m_polsterung; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    qreal m_polsterung;
    QVBoxLayout* m_inhalt;
};
