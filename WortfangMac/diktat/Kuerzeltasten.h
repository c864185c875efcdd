#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>

// The keys of this program's own global shortcuts, by the display's key codes. While one of them is
// down its grab takes every key event, the synthetic ones too, away from the focused window; a key
// of another program (or a stuck one) takes nothing from us. The shortcut grabs install their source
// once at start-up; without one no key is this program's. Main thread.
namespace Kuerzeltasten {

void installieren(std::function<QList<quint32>()> quelle);
// The keys held as shortcuts now; they move with the keyboard's layout.
QList<quint32> aktuell();

} // namespace Kuerzeltasten
