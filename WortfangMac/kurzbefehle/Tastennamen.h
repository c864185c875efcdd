#pragma once

#include <QTranslator>

// Key names as Linux desktops write them in shortcuts: the Meta key is "Super" ("Super+Ctrl+V" in
// the tray menu, the shortcut recorders and the messages), where Qt's own text says "Meta". Every
// shortcut shown to the user goes through QKeySequence's native text, which asks the installed
// translators; the stored shortcuts keep Qt's portable text. Installed once at start-up, main thread.
class Tastennamen final : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Installs one instance on the application, once.
    static void installieren();

    QString translate(const char* kontext, const char* text, const char* unterscheidung = nullptr,
                      int anzahl = -1) const override;
    bool isEmpty() const override { return false; }
};
