#pragma once

#include <QWidget>

#include <chrono>

class QVariantAnimation;

// The running marker of the processing phase: a bar 16 x 2 points that runs from the leading edge
// to the trailing one in 1.6 s, jumps back and runs again, from the moment it shows. Decorative;
// main thread.
class Laufmarke : public QWidget {
    Q_OBJECT
public:
    static constexpr int markenBreite = 16;
    static constexpr std::chrono::milliseconds laufDauer{1600};

    explicit Laufmarke(QWidget* parent = nullptr);

    // 0 at the leading edge, 1 at the trailing one.
    double stellung() const { return m_stellung; }
    bool laeuft() const;

    QSize sizeHint() const override { return QSize(100, 2); }

protected:
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    double m_stellung = 0;
    QVariantAnimation* m_lauf;
};
