#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// One paste, from the write of its text to the clipboard until it releases the clipboard: fetched by
// its target, given up (not fetched in time, the target gone, the text replaced), or discarded. One
// at a time: a paste that comes while another holds the clipboard writes nothing until that one has
// released it, so a target fetches only the text of the paste whose keystroke it answers, and the
// user's content backed up before the first paste is the one restored after the last.
//
// The end and the release differ where the target may still answer the keystroke: a discarded paste
// keeps the clipboard owned with nothing a target could paste, and one whose text another owner
// replaced keeps the next paste back, until the bound for a late fetch has passed; otherwise the
// keystroke would fetch the next paste's text. Main thread.
class Einfuegung : public QObject {
    Q_OBJECT
public:
    enum class Stand {
        geschrieben, // the text is on the clipboard, the keystroke not yet sent
        wartet,      // the keystroke went out; the target has not fetched the text yet
        abgeholt,
        aufgegeben,
        verworfen,
    };

    // `kopierText`: what the user gets from "Text kopieren" (the last polished text for a dictation).
    explicit Einfuegung(QString kopierText);

    const QString& kopierText() const { return m_kopierText; }
    // The clipboard's change count right after the text was written; 0 before.
    quint64 zaehler() const { return m_zaehler; }
    Stand stand() const { return m_stand; }
    bool offen() const { return m_stand == Stand::geschrieben || m_stand == Stand::wartet; }
    bool frei() const { return m_frei; }

    void geschrieben(quint64 zaehler) { m_zaehler = zaehler; }
    // The keystroke went out at `gedrueckt` (the delivery clock's monotonic time).
    void wartet(std::chrono::nanoseconds gedrueckt);
    // When the keystroke went out; none before.
    std::optional<std::chrono::nanoseconds> gedrueckt() const { return m_gedrueckt; }
    // The end: `abgeholt`, `aufgegeben` or `verworfen`; later calls change nothing. `freigeben`:
    // the clipboard is free for the next paste at once.
    void beenden(Stand ende, bool freigeben = true);
    // The clipboard is free for the next paste (once; only after the end).
    void freigeben();

Q_SIGNALS:
    void freigegeben();

private:
    QString m_kopierText;
    quint64 m_zaehler = 0;
    std::optional<std::chrono::nanoseconds> m_gedrueckt;
    Stand m_stand = Stand::geschrieben;
    bool m_frei = false;
};
