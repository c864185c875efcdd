#pragma once

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct whisper_model_loader;

// Reads a model file for whisper.cpp's loader. whisper.cpp copies the weights tensor by tensor
// into memory it has just allocated, one read after the other; a good part of a load is that copy
// and the first touch of each page. Here a large read is split into parts that several threads
// read at once (pread, each into its own range), and the many small fields before the weights come
// from a buffer: a load in a fresh process takes about a quarter less time.
//
// Unlike whisper.cpp's own file reader it notices a file that ends in the middle of a read: such a
// load is reported by `abgeschnitten`, and its weights must not be used.
class ModellLeser {
public:
    ~ModellLeser();
    ModellLeser(const ModellLeser&) = delete;
    ModellLeser& operator=(const ModellLeser&) = delete;

    // Nullptr when the file cannot be opened. `threads`: how many read at once (at least 1).
    static std::unique_ptr<ModellLeser> oeffnen(const QString& pfad, int threads);

    // The callbacks whisper.cpp calls; valid while this object lives.
    whisper_model_loader loader();

    // Whether a read found the file shorter than whisper.cpp expected.
    bool abgeschnitten() const { return m_abgeschnitten; }

private:
    struct Teil {
        char* ziel = nullptr;
        std::size_t laenge = 0;
        long long versatz = 0;
    };

    ModellLeser(int datei, long long groesse, int threads);
    std::size_t lesen(char* ziel, std::size_t laenge);
    // Copies what the buffer holds from the current position on and moves past it.
    std::size_t ausPuffer(char* ziel, std::size_t laenge);
    // Fills the buffer from the current position; false when the file could not be read.
    bool pufferFuellen();
    // One large read split into parts for this thread and the helpers.
    bool geteiltLesen(char* ziel, std::size_t laenge);
    // Reads one part completely; false when the file ends before it or cannot be read.
    bool teilLesen(const Teil& teil) const;
    // Takes one open part and reads it with the lock released; false when none is open.
    bool teilNehmen(std::unique_lock<std::mutex>& lock);
    void helfen();

    int m_datei = -1;
    long long m_groesse = 0;
    long long m_position = 0;
    bool m_amEnde = false;
    bool m_abgeschnitten = false;
    std::vector<char> m_puffer;
    long long m_pufferAb = 0;
    std::size_t m_pufferLaenge = 0;

    // The parts of the current large read that the helpers take, and how many are still out.
    std::mutex m_sperre;
    std::condition_variable m_arbeit;
    std::condition_variable m_erledigt;
    std::vector<Teil> m_offen;
    int m_ausstehend = 0;
    bool m_fehler = false;
    bool m_schluss = false;
    int m_helferZahl = 0;
    std::vector<std::thread> m_helfer;
};
