#pragma once

class QWidget;

// The fourth tab, "Modi": built by the modes subsystem as a plain widget. The settings window takes
// it from here, so the window does not depend on how the modes tab is made.
QWidget* modiTabErzeugen(QWidget* eltern);
