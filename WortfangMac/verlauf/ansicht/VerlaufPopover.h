#pragma once

#include <QFrame>

// A small panel that opens over a button of the detail pane and closes at the platform's usual
// dismissal (a click outside, Escape). It sits above its button, centred on it, and moves below or
// to the side where the screen ends. Deleted when closed, so its state starts fresh each time.
// Main thread.
class VerlaufPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int breite = 320;

    explicit VerlaufPopover(QWidget* parent);

    // Shows the panel at `knopf`.
    void zeigenAn(QWidget* knopf);
};
