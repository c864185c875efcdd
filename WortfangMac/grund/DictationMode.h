#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

class UserDefaults;

// What a dictation is meant to become. A plain value; its stored id ("message", "ai_prompt", …)
// is what settings, history entries and per-mode keys hold, never the case name.
class DictationMode {
public:
    enum Fall : quint8 { message, email, note, aiPrompt, custom, raw };

    constexpr DictationMode(Fall fall)
        : m_fall(fall)
    {}

    constexpr Fall fall() const { return m_fall; }

    // The stored id.
    QString kennung() const;
    // The plain German name, never localised and never the user's own name.
    QString symbolName() const;
    // Whether a language model may polish this mode (all but raw).
    bool wirdPoliert() const { return m_fall != raw; }

    // All six, in table order.
    static const std::array<DictationMode, 6>& alle();

    // From a stored string: the string is normalised first (an exact id, else an exact German
    // name); nothing is trimmed and case counts. None for anything else.
    static std::optional<DictationMode> aus(const QString& gespeichert);

    // The id for a stored value: the value itself when it is one of the six ids, else the id whose
    // German name equals it exactly, else none.
    static std::optional<QString> kennungVon(const QString& gespeichert);
    // The German name of a mode id; none for any other text.
    static std::optional<QString> deutscherName(const QString& kennung);

    // The user's own name for a built-in mode: "modusName." + id, trimmed; none when the value is
    // no mode, no store is given, or the key is missing or blank.
    static std::optional<QString> name(const QString& gespeichert, const UserDefaults* speicher);
    // Stores a trimmed non-empty name, removes the key for an empty one; nothing for no mode.
    static void nameSetzen(const QString& name, const QString& gespeichert, UserDefaults* speicher);
    // The German name of the value's id as the interface shows it; a non-mode value unchanged.
    static QString lokalisierterName(const QString& gespeichert);
    // The user's name when set, else the built-in title. Runs the one-time id migration first.
    QString anzeigeName() const;

    friend constexpr bool operator==(DictationMode a, DictationMode b) { return a.m_fall == b.m_fall; }

private:
    Fall m_fall;
};

// Hashing follows the stored id, so a table keyed by mode behaves like one keyed by id.
inline size_t qHash(DictationMode modus, size_t seed = 0) noexcept
{
    return qHash(modus.kennung(), seed);
}
