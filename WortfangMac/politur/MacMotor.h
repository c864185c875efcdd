#pragma once

#include <QString>

#include <array>
#include <optional>

// The recognition engine of a dictation, stored under "macMotor" as "apple", "whisper" or "cloud".
// A plain value, read afresh at every use.
class MacMotor {
public:
    enum Fall : quint8 { appleLokal, whisperLokal, cloud };

    constexpr MacMotor(Fall fall)
        : m_fall(fall)
    {}
    constexpr Fall fall() const { return m_fall; }

    QString kennung() const;
    // "Geräte-Erkennung", "Whisper lokal", "Cloud (eigener Schlüssel)".
    QString label() const;

    static const std::array<MacMotor, 3>& alle();
    // Exactly one of the three ids; none for anything else.
    static std::optional<MacMotor> aus(const QString& kennung);
    // The stored engine; missing, empty or unknown values give `appleLokal`.
    static MacMotor aktuell();
    // Stores the engine; choosing Whisper starts loading its model (queued, not awaited).
    static void setzen(MacMotor motor);

    friend constexpr bool operator==(MacMotor a, MacMotor b) { return a.m_fall == b.m_fall; }

private:
    Fall m_fall;
};
