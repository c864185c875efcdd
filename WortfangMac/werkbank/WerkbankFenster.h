#pragma once

class QWidget;

// How the application's own windows (settings, history, onboarding) behave as windows on the
// desktop. Main thread.
namespace WerkbankFenster {

// Escape and Ctrl+W close the window, as desktop users expect of a window that is not a document.
// A control that takes these keys itself keeps them: a shortcut recorder records Escape, an open
// menu or drop-down list closes first and the window stays. The handling lives with the window.
void schliesstastenEinrichten(QWidget* fenster);

// Shows a new window (at the size it was given, else at its preferred size), centred on the screen
// the pointer is on, and brings it to the front.
void zentriertZeigen(QWidget* fenster);
// Shows, raises and activates a window.
void nachVorn(QWidget* fenster);

} // namespace WerkbankFenster
