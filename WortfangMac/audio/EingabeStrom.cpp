/*
 * Passes buffers from a feeding thread to a draining one under a single mutex. `liefern` and
 * `beenden` change the state under the lock, then signal and call the listener once it is
 * released, while `entnehmen` sleeps on the condition variable and takes the whole queue. The end
 * flag is not reset, but buffers queued before it can still be taken.
 */
#include "audio/EingabeStrom.h"

void EingabeStrom::setLauscher(std::function<void()> lauscher)
{
    auto neu = lauscher ? std::make_shared<const std::function<void()>>(std::move(lauscher)) : nullptr;
    std::lock_guard sperre(m_sperre);
    m_lauscher = std::move(neu);
}

bool EingabeStrom::liefern(PufferRef puffer)
{
    std::shared_ptr<const std::function<void()>> lauscher;
    {
        std::lock_guard sperre(m_sperre);
        if (m_beendet)
            return false;
        m_puffer.push_back(std::move(puffer));
        // The copied pointer keeps this function alive for the call below, even if `setLauscher`
        // replaces it meanwhile.
        lauscher = m_lauscher;
    }
    m_signal.notify_one();
    if (lauscher)
        (*lauscher)();
    return true;
}

void EingabeStrom::beenden()
{
    std::shared_ptr<const std::function<void()>> lauscher;
    {
        std::lock_guard sperre(m_sperre);
        if (m_beendet)
            return;
        m_beendet = true;
        lauscher = m_lauscher;
    }
    m_signal.notify_all();
    if (lauscher)
        (*lauscher)();
}

bool EingabeStrom::beendet() const
{
    std::lock_guard sperre(m_sperre);
    return m_beendet;
}

EingabeStrom::Entnahme EingabeStrom::entnehmen(std::chrono::milliseconds hoechstens)
{
    std::unique_lock sperre(m_sperre);
    m_signal.wait_for(sperre, hoechstens, [this] { return !m_puffer.empty() || m_beendet || m_geweckt; });
    // A wake sent while nobody waits is kept until here, so the next call returns at once, and
    // once only.
    m_geweckt = false;
    Entnahme e;
    e.puffer.assign(std::make_move_iterator(m_puffer.begin()), std::make_move_iterator(m_puffer.end()));
    m_puffer.clear();
    e.ende = m_beendet;
    return e;
}

void EingabeStrom::wecken()
{
    {
        std::lock_guard sperre(m_sperre);
        m_geweckt = true;
    }
    m_signal.notify_all();
}
