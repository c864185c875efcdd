#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

class QPropertyAnimation;

// The window of the delivery confirmation: a teal bar, on every workspace, above other windows,
// never taking focus or clicks. Main thread.
class QuittungsLeiste : public QWidget {
    Q_OBJECT
public:
    QuittungsLeiste();

    void zeigen(const QRectF& rahmen);
    void ausblenden(std::chrono::milliseconds dauer, std::function<void()> fertig);
    void entfernen();

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QPropertyAnimation* m_animation;
    std::function<void()> m_fertig;
};
