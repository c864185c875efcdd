/*
 * Simulates time for code that waits on timers. `wecker` hands out timers that only note when they
 * are due, and `vorspulen` jumps from one due time to the next, firing each on the way and letting
 * queued events run in between. The clock keeps weak pointers to the timers, whose owners may
 * destroy them at any time; the timers hold a reference to the clock, so it must outlive their
 * use.
 */
#include "TestUhr.h"

#include <QCoreApplication>

namespace {

// Events posted while posted events are delivered wait for the next pass (a resumed coroutine
// that cancels a token posts the cancellation), so a few passes let such chains settle.
void ereignisseAbarbeiten()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestWecker final : public Wecker {
public:
    explicit TestWecker(TestUhr& uhr)
        : m_uhr(uhr)
    {}

    void starten(std::chrono::milliseconds intervall, bool wiederholen) override
    {
        // A negative interval counts as zero: due at once, but still fired only by `vorspulen`.
        m_intervall = std::max(intervall, std::chrono::milliseconds(0));
        m_wiederholen = wiederholen;
        m_faellig = m_uhr.monoton() + m_intervall;
        m_laeuft = true;
    }
    void anhalten() override { m_laeuft = false; }
    bool laeuft() const override { return m_laeuft; }

    std::chrono::nanoseconds faellig() const { return m_faellig; }
    void ausloesen()
    {
        // The state is settled before the signal, so a slot may restart, stop or even destroy this
        // timer. The next due time builds on the last one, not on the current time, and moves by
        // at least 1 ms; a repeating timer with interval 0 would otherwise keep `vorspulen`
        // looping forever.
        if (m_wiederholen)
            m_faellig += std::max<std::chrono::nanoseconds>(m_intervall, std::chrono::milliseconds(1));
        else
            m_laeuft = false;
        Q_EMIT abgelaufen();
    }

private:
    TestUhr& m_uhr;
    std::chrono::milliseconds m_intervall{0};
    std::chrono::nanoseconds m_faellig{0};
    bool m_wiederholen = false;
    bool m_laeuft = false;
};

TestUhr::TestUhr(QDateTime start)
    : m_start(std::move(start))
{}

std::unique_ptr<Wecker> TestUhr::wecker()
{
    auto w = std::make_unique<TestWecker>(*this);
    m_wecker.append(w.get());
    return w;
}

int TestUhr::laufendeWecker() const
{
    int n = 0;
    for (const auto& w : m_wecker) {
        if (w && w->laeuft())
            ++n;
    }
    return n;
}

void TestUhr::vorspulen(std::chrono::milliseconds dauer)
{
    // Example: a repeating 30 ms timer and `vorspulen(100ms)` give shots at 30, 60 and 90 ms, and
    // the clock ends at 100.
    const std::chrono::nanoseconds ende = m_monoton + dauer;
    for (;;) {
        // Queued work (cancellations, coroutine resumptions) runs before the next timer fires.
        ereignisseAbarbeiten();
        // Must come before the search, which uses the pointers without a null check.
        m_wecker.removeIf([](const QPointer<Wecker>& w) { return w.isNull(); });
        TestWecker* naechster = nullptr;
        for (const auto& w : m_wecker) {
            auto* t = static_cast<TestWecker*>(w.data());
            // The strict comparison lets the timer created first win when two are due at the same
            // moment.
            if (t->laeuft() && t->faellig() <= ende && (!naechster || t->faellig() < naechster->faellig()))
                naechster = t;
        }
        if (!naechster)
            break;
        // Time moves before the shot, so a slot that reads the clock sees the due time, and timers
        // it starts count from there.
        m_monoton = std::max(m_monoton, naechster->faellig());
        naechster->ausloesen();
    }
    m_monoton = ende;
    ereignisseAbarbeiten();
}
