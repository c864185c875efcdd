#pragma once

#include <QComboBox>
#include <QPointer>

class SprachWahl;

// A drop-down of the dictation languages that opens the searchable list `SprachWahl` instead of a
// menu: a few hundred languages make a menu as tall as the screen. Its items are set as on any
// combo box (the display name, the tag as item data, in the order to offer them); a language chosen
// in the list becomes current and is announced by `activated`, as a menu's click would be. Main
// thread.
class SprachAuswahl : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;
    void hidePopup() override;
    // The open list, or none.
    SprachWahl* wahl() const;

private:
    QPointer<SprachWahl> m_wahl;
};
