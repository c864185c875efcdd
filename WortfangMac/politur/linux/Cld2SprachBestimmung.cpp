/*
 * Guesses the language of a text with CLD2 and decides which recogniser the program uses: aktiv()
 * returns the replacement while an Ersatz object has one installed, and the CLD2 one otherwise.
 */
#include "politur/linux/Cld2SprachBestimmung.h"

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <atomic>

std::optional<SprachBestimmung::Vermutung> Cld2SprachBestimmung::dominant(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language sprachen[3];
    int anteile[3] = {0, 0, 0};
    int textBytes = 0;
    bool verlaesslich = false;
    // The checked entry: a lone surrogate turned into invalid UTF-8 ends the scan, not the process.
    int gueltig = 0;
    CLD2::CLDHints hinweise{nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    double werte[3];
    const CLD2::Language erste =
        CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), int(utf8.size()), true, &hinweise, 0, sprachen,
                                                anteile, werte, nullptr, &textBytes, &verlaesslich, &gueltig);
    if (erste == CLD2::UNKNOWN_LANGUAGE || !verlaesslich)
        return std::nullopt;
    // CLD2 gives the share in percent: 85 becomes 0.85, the scale istDeutsch compares with.
    return Vermutung{QString::fromLatin1(CLD2::LanguageCode(erste)), anteile[0] / 100.0};
}

namespace {

std::atomic<const SprachBestimmung*> ersatz{nullptr};

} // namespace

const SprachBestimmung& SprachBestimmung::aktiv()
{
    static const Cld2SprachBestimmung cld2;
    if (const SprachBestimmung* e = ersatz.load())
        return *e;
    return cld2;
}

// Keeps just the address, so the replacement must outlive this object. Nested ones must end in
// reverse order, because each puts back what it found.
SprachBestimmung::Ersatz::Ersatz(const SprachBestimmung& e)
    : m_vorher(ersatz.exchange(&e))
{}

SprachBestimmung::Ersatz::~Ersatz()
{
    ersatz.store(m_vorher);
}
