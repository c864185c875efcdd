#pragma once

#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QVariantAnimation;
class Uhr;
class Wecker;

// The countdown bar of the discard question: an amber bar 2 points high over the full width that
// runs down in 10 s from the moment it shows; smoothly, or with a calm display in ten one-second
// steps on the overlay's clock. It does not follow the controller's timer. Decorative; main thread.
class Restfrist : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds frist{10000};

    Restfrist(Uhr& uhr, bool ruhig, QWidget* parent = nullptr);
    ~Restfrist() override;

    bool ruhig() const { return m_ruhig; }
    // The remaining fraction of the width.
    double anteil() const { return m_anteil; }

    QSize sizeHint() const override { return QSize(100, 2); }

protected:
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void schrittZeigen();

    Uhr& m_uhr;
    bool m_ruhig;
    double m_anteil = 1.0;
    std::optional<std::chrono::nanoseconds> m_beginn;
    QVariantAnimation* m_lauf;
    std::unique_ptr<Wecker> m_takt;
};
