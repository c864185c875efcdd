#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>

#include <optional>

class Mitteilungen;

// What the start says about the dictation shortcut once the shortcuts are set up: one log line
// with the time since the program started (held or not), and, when another program holds the
// combination or this display cannot hold it as it is stored, a desktop notification saying so
// (naming what probably holds it) and where to choose another. While that lasts the tray's first
// status line says it too (`statusText`). Main thread.
namespace KuerzelMeldung {

struct Lage {
    std::optional<QKeyCombination> kuerzel; // none: the user removed the shortcut
    bool gegriffen = false;
    bool belegt = false;                     // another program holds it (the conflict probe)
    bool nichtHaltbar = false;               // no key makes it as it is stored (the conflict probe)
    std::optional<QString> fensterverwalter; // the window manager's own name
    qint64 msSeitStart = -1;
};

// The notification's text for a taken shortcut.
QString text(const QString& beschreibung, const std::optional<QString>& fensterverwalter);
// The notification's text for a shortcut this display cannot hold.
QString nichtHaltbarText(const QString& beschreibung);
// The notification's text when a change of the keyboard layout leaves shortcuts without effect
// (names with their shortcuts, in the order of the names).
QString wechselText(const QList<std::pair<QString, QKeyCombination>>& wirkungslos);
// The tray's first status line while the shortcut is taken or cannot be held; none otherwise.
std::optional<QString> statusText(const Lage& lage);

// The log line, and the notification when the shortcut is taken or cannot be held (`mitteilungen`
// none: no notification).
void melden(const Lage& lage, Mitteilungen* mitteilungen);

} // namespace KuerzelMeldung
