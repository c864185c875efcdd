#pragma once

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

// What the tests of the shortcut fields read of a line edit as a user sees it.
namespace Zeilenfeld {

// The trailing button that carries `aktion`; none when the field has no such button.
inline QToolButton* knopf(QLineEdit* feld, QAction* aktion)
{
    for (QToolButton* k : feld->findChildren<QToolButton*>()) {
        if (k->defaultAction() == aktion)
            return k;
    }
    return nullptr;
}

// Whether a line edit shows its whole text: at its left edge the first character, just left of its
// visible buttons the end; nothing scrolled away or cut.
inline bool zeigtGanz(QLineEdit* feld)
{
    feld->grab();
    int rechts = feld->width();
    for (QToolButton* k : feld->findChildren<QToolButton*>()) {
        if (k->isVisible())
            rechts = std::min(rechts, k->x());
    }
    const int mitte = feld->height() / 2;
    return feld->cursorPositionAt(QPoint(3, mitte)) == 0 &&
           feld->cursorPositionAt(QPoint(rechts - 2, mitte)) == feld->text().size();
}

} // namespace Zeilenfeld
