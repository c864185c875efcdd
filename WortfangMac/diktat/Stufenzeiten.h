#pragma once

#include <QString>

#include <array>
#include <chrono>

class Uhr;

// Where the time of one dictation goes, from the stop key to the paste: each stage's time on the
// monotonic clock, added up where a stage runs more than once (the rules run before and after the
// polish). A stage that did not run counts zero. Every mark takes the clock the dictation began
// with, so the stages and the total share one time line. The engine's time is split: "Netz" is
// the cloud request's wait on the network (first byte sent to last byte received, measured by the
// request layer), "Motor" the program's own work around it (the request built, the connection set
// up, the answer read) or the local engine's whole run; everything but "Netz" and "Pause" is the
// program's own share.
class Stufenzeiten {
public:
    enum class Stufe { datei, motor, netz, regeln, politur, verlauf, ziel, zwischenablage, pause, tasten };
    static constexpr int anzahl = 10;
    using Zeitpunkt = std::chrono::nanoseconds;

    // Begins at the clock's present moment (the stop key).
    explicit Stufenzeiten(const Uhr& uhr);

    Zeitpunkt jetzt() const;
    Zeitpunkt beginn() const { return m_beginn; }
    // Adds the time from `von` until now to the stage.
    void bis(Stufe stufe, Zeitpunkt von);
    void hinzufuegen(Stufe stufe, std::chrono::nanoseconds dauer);
    // Moves `dauer` of `von`'s time to `nach`, never more than `von` holds: a part of a stage
    // measured inside it (the network wait inside the engine's run).
    void umbuchen(Stufe von, Stufe nach, std::chrono::nanoseconds dauer);
    std::chrono::nanoseconds dauer(Stufe stufe) const { return m_dauer[std::size_t(stufe)]; }

    // The stage's name in the log line.
    static QString name(Stufe stufe);
    // "Stufen: Datei 12 ms · Motor 7 ms · Netz 40 ms · … · gesamt 131 ms", the total ending now. Whole
    // milliseconds cut off, never rounded up, so the stages never add up to more than the total.
    QString zeile() const;

private:
    const Uhr* m_uhr;
    Zeitpunkt m_beginn;
    std::array<std::chrono::nanoseconds, anzahl> m_dauer{};
};

// A running mark on a dictation's stage times, which may be absent (a paste or an edit of its own
// is not measured): `weiter` ends a stage here, and the next one begins.
class Stufenmarke {
public:
    explicit Stufenmarke(Stufenzeiten* stufen)
        : m_stufen(stufen)
        , m_seit(stufen ? stufen->jetzt() : Stufenzeiten::Zeitpunkt{})
    {}
    void weiter(Stufenzeiten::Stufe stufe)
    {
        if (!m_stufen)
            return;
        m_stufen->bis(stufe, m_seit);
        m_seit = m_stufen->jetzt();
    }

private:
    Stufenzeiten* m_stufen;
    Stufenzeiten::Zeitpunkt m_seit;
};
