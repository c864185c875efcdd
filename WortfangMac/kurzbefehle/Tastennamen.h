#pragma once

#include <QTranslator>

// The German of Qt's own texts and of key names. Qt's German catalogue (Debian's
// qt6-translations-l10n) turns the texts Qt supplies into German whatever the locale (the file
// dialog, standard buttons, "Strg", "Umschalt", "Leertaste" in key names); on top of it the Meta
// key reads "Super", as Linux desktops write it in shortcuts, and the two Enter keys are told apart
// ("Eingabetaste" for the main key, "Ziffernblock-Enter" for the keypad's). Every shortcut shown to
// the user is QKeySequence's native text (`Kurzbefehle::beschreibung`, the tray menu, the
// recorder), which asks these translators; the stored shortcuts keep Qt's portable English text.
// Installed once at start-up, main thread.
class Tastennamen final : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Installs Qt's German catalogue and one instance of this on the application, once; a missing
    // catalogue is said once in the log (Qt's texts then stay English).
    static void installieren();

    QString translate(const char* kontext, const char* text, const char* unterscheidung = nullptr,
                      int anzahl = -1) const override;
    bool isEmpty() const override { return false; }
};
