#include "audio/linux/ModellLeser.h"

#include <QFile>

#include <whisper.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Parts small enough that the threads share even a model's smaller weights, large enough that
// handing one over costs little against reading it.
constexpr std::size_t teilGroesse = std::size_t(128) << 10;
constexpr std::size_t abTeilen = 2 * teilGroesse;

// whisper.cpp ends its walk over the weights by reading the next header's fields (four bytes
// each) past the end and then asking whether the file has ended.
constexpr std::size_t kopffeld = sizeof(std::int32_t);

} // namespace

std::unique_ptr<ModellLeser> ModellLeser::oeffnen(const QString& pfad, int threads)
{
    const int datei = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
    if (datei < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(datei, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(datei);
        return nullptr;
    }
    return std::unique_ptr<ModellLeser>(new ModellLeser(datei, info.st_size, std::max(1, threads)));
}

ModellLeser::ModellLeser(int datei, long long groesse, int threads)
    : m_datei(datei)
    , m_groesse(groesse)
    , m_helferZahl(threads - 1)
{}

ModellLeser::~ModellLeser()
{
    {
        const std::lock_guard<std::mutex> lock(m_sperre);
        m_schluss = true;
    }
    m_arbeit.notify_all();
    for (std::thread& t : m_helfer)
        t.join();
    ::close(m_datei);
}

whisper_model_loader ModellLeser::loader()
{
    whisper_model_loader l{};
    l.context = this;
    l.read = [](void* selbst, void* ziel, std::size_t laenge) {
        return static_cast<ModellLeser*>(selbst)->lesen(static_cast<char*>(ziel), laenge);
    };
    l.eof = [](void* selbst) { return static_cast<ModellLeser*>(selbst)->m_amEnde; };
    l.close = [](void*) {};
    return l;
}

bool ModellLeser::teilLesen(const Teil& teil) const
{
    std::size_t gelesen = 0;
    while (gelesen < teil.laenge) {
        const ssize_t n =
            ::pread(m_datei, teil.ziel + gelesen, teil.laenge - gelesen, off_t(teil.versatz + (long long)gelesen));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        gelesen += std::size_t(n);
    }
    return true;
}

bool ModellLeser::teilNehmen(std::unique_lock<std::mutex>& lock)
{
    if (m_offen.empty())
        return false;
    const Teil teil = m_offen.back();
    m_offen.pop_back();
    lock.unlock();
    const bool gut = teilLesen(teil);
    lock.lock();
    m_fehler = m_fehler || !gut;
    if (--m_ausstehend == 0)
        m_erledigt.notify_all();
    return true;
}

void ModellLeser::helfen()
{
    std::unique_lock<std::mutex> lock(m_sperre);
    for (;;) {
        m_arbeit.wait(lock, [this] { return m_schluss || !m_offen.empty(); });
        if (!teilNehmen(lock))
            return;
    }
}

std::size_t ModellLeser::ausPuffer(char* ziel, std::size_t laenge)
{
    if (m_position < m_pufferAb || m_position >= m_pufferAb + (long long)m_pufferLaenge)
        return 0;
    const std::size_t n = std::min(laenge, std::size_t(m_pufferAb + (long long)m_pufferLaenge - m_position));
    std::memcpy(ziel, m_puffer.data() + (m_position - m_pufferAb), n);
    m_position += (long long)n;
    return n;
}

bool ModellLeser::pufferFuellen()
{
    m_puffer.resize(teilGroesse);
    m_pufferAb = m_position;
    const std::size_t moeglich = std::size_t(std::min<long long>((long long)teilGroesse, m_groesse - m_position));
    m_pufferLaenge = teilLesen({m_puffer.data(), moeglich, m_position}) ? moeglich : 0;
    return m_pufferLaenge == moeglich;
}

bool ModellLeser::geteiltLesen(char* ziel, std::size_t laenge)
{
    // The helpers start with the first weights, not with the file: the header and the vocabulary
    // before them are read on this thread alone, and a thread started meanwhile could wait for the
    // dynamic loader (FFmpeg's libraries load while the model does).
    while (int(m_helfer.size()) < m_helferZahl) {
        try {
            m_helfer.emplace_back([this] { helfen(); });
        } catch (const std::system_error&) {
            // No thread to be had: the ones there are read the rest, this one at least.
            m_helferZahl = int(m_helfer.size());
        }
    }
    std::unique_lock<std::mutex> lock(m_sperre);
    m_fehler = false;
    for (std::size_t ab = 0; ab < laenge; ab += teilGroesse)
        m_offen.push_back({ziel + ab, std::min(teilGroesse, laenge - ab), m_position + (long long)ab});
    m_ausstehend = int(m_offen.size());
    m_arbeit.notify_all();
    // This thread reads parts too until none is left, then waits for the helpers' last ones.
    while (teilNehmen(lock)) {
    }
    m_erledigt.wait(lock, [this] { return m_ausstehend == 0; });
    return !m_fehler;
}

std::size_t ModellLeser::lesen(char* ziel, std::size_t laenge)
{
    // The many small fields (the vocabulary, the tensors' headers) come from a buffer, the
    // weights straight from the file into their place.
    std::size_t gelesen = ausPuffer(ziel, laenge);
    const std::size_t vorhanden =
        std::size_t(std::min<long long>((long long)(laenge - gelesen), std::max(0LL, m_groesse - m_position)));
    bool gut = true;
    if (vorhanden > 0 && vorhanden < teilGroesse) {
        gut = pufferFuellen();
        gelesen += ausPuffer(ziel + gelesen, vorhanden);
    } else if (vorhanden > 0) {
        gut = vorhanden < abTeilen || m_helferZahl == 0 ? teilLesen({ziel + gelesen, vorhanden, m_position})
                                                        : geteiltLesen(ziel + gelesen, vorhanden);
        m_position += (long long)vorhanden;
        gelesen += vorhanden;
    }
    // whisper.cpp does not look at the count; what the file does not have is zeros here, and the
    // load counts as cut off unless it is the closing read past the end.
    if (gelesen < laenge) {
        std::memset(ziel + gelesen, 0, laenge - gelesen);
        m_amEnde = true;
        if (gelesen > 0 || laenge != kopffeld)
            m_abgeschnitten = true;
    }
    if (!gut)
        m_abgeschnitten = true;
    return laenge;
}
