#pragma once

#include <QKeyCombination>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Launcher and assistant programs whose own global shortcut is the factory dictation shortcut
// Alt+Space (Option-Space on the Mac), and the rules that name one of them as the likely
// neighbour that loses or wins the key. Combinations are compared in the Carbon form the ChatGPT
// program stores its launcher shortcut in.
namespace KuerzelNachbarn {

struct Treffer {
    QString name;
    bool sicher = false; // the neighbour's own settings say it, not only its factory default
    bool operator==(const Treffer&) const = default;
};

struct Zeile {
    QString kennung; // bundle identifier, or on Linux the program's name on the session bus
    QString name;
};

// In order of precedence: ChatGPT, Raycast, Alfred (two identifiers), KRunner.
const QList<Zeile>& tabelle();
// The identifiers whose start or end leads to a re-check.
const QSet<QString>& beobachteteApps();

// Carbon modifier bits: command 256, shift 512, option 2048, control 4096.
inline constexpr quint32 befehl = 256;
inline constexpr quint32 umschalt = 512;
inline constexpr quint32 wahl = 2048;
inline constexpr quint32 steuerung = 4096;
inline constexpr quint32 vergleichsMaske = befehl | umschalt | wahl | steuerung; // 6912
inline constexpr quint32 leertaste = 49;

struct CarbonKuerzel {
    quint32 tastenCode = 0;
    quint32 modifikatoren = 0;
    bool operator==(const CarbonKuerzel&) const = default;
};
// A combination as Carbon key code (US layout) and modifier mask; Meta counts as command. None
// for a key that has no Carbon code here.
std::optional<CarbonKuerzel> carbon(QKeyCombination kombination);

// Where the ChatGPT program keeps its launcher shortcut.
QString chatgptSuite();
QString chatgptSchluessel();

struct ChatGPTWert {
    enum class Art { keineAngabe, aus, kuerzel };
    Art art = Art::keineAngabe;
    CarbonKuerzel kuerzel;
};
// false -> switched off; a JSON text with the numbers "carbonKeyCode" and "carbonModifiers" -> a
// shortcut; anything else -> no information.
ChatGPTWert chatgptKuerzel(const std::optional<QVariant>& wert);

// The neighbour that claims the dictation shortcut, from the running identifiers.
std::optional<Treffer> treffer(const std::optional<CarbonKuerzel>& diktat, const QStringList& laufend,
                               const ChatGPTWert& chatgpt);

} // namespace KuerzelNachbarn
