// Writes a Whisper model with random weights in whisper.cpp's legacy ggml format, for tests and
// benchmarks on machines that cannot download a real model. The text it produces is meaningless;
// loading, decoding, aborting, prompts and languages run through whisper.cpp for real.
//
//   wortfang_modellgenerator <ziel> mini|tiny|base|schwer [saat]
//
// "schwer" is narrow and deep (64 encoder layers of width 128, one decoder layer): one 30 s window's
// encoder pass takes seconds on one thread, most of it in attention, which needs no weights, so the
// file stays at about 40 MB and is written in a second or two.
//
// The file holds the magic, eleven hyperparameters (a multilingual vocabulary of 51865 tokens),
// 80 mel filters, 50257 text tokens (the 256 single bytes, then made-up syllables), and every
// tensor whisper.cpp expects: matrices and convolutions in f16 (f32 ones trip an assertion in
// ggml's CPU path), biases, norms and positional embeddings in f32.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Form {
    int zustand, koepfe, audioSchichten, textSchichten;
};

uint16_t halb(float f)
{
    uint32_t x;
    std::memcpy(&x, &f, 4);
    const uint32_t vorzeichen = (x >> 16) & 0x8000u;
    int32_t exponent = int32_t((x >> 23) & 0xff) - 127 + 15;
    uint32_t mantisse = x & 0x7fffffu;
    if (exponent <= 0) {
        if (exponent < -10)
            return uint16_t(vorzeichen);
        mantisse |= 0x800000u;
        return uint16_t(vorzeichen | (mantisse >> (14 - exponent)));
    }
    if (exponent >= 31)
        return uint16_t(vorzeichen | 0x7c00u);
    return uint16_t(vorzeichen | (uint32_t(exponent) << 10) | (mantisse >> 13));
}

class Schreiber {
public:
    explicit Schreiber(const char* pfad)
        : m_aus(pfad, std::ios::binary)
    {}
    bool gut() const { return bool(m_aus); }

    void i32(int32_t v) { m_aus.write(reinterpret_cast<const char*>(&v), 4); }
    void f32(float v) { m_aus.write(reinterpret_cast<const char*>(&v), 4); }
    void roh(const std::string& s) { m_aus.write(s.data(), std::streamsize(s.size())); }

    // One tensor: dims in ggml order (fastest first), data from `wert(i)`.
    template <typename F>
    void tensor(const std::string& name, std::vector<int32_t> ne, bool f16, F wert)
    {
        i32(int32_t(ne.size()));
        i32(int32_t(name.size()));
        i32(f16 ? 1 : 0);
        int64_t n = 1;
        for (int32_t d : ne) {
            i32(d);
            n *= d;
        }
        roh(name);
        if (f16) {
            std::vector<uint16_t> puffer(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i)
                puffer[size_t(i)] = halb(wert(i));
            m_aus.write(reinterpret_cast<const char*>(puffer.data()), std::streamsize(n * 2));
        } else {
            std::vector<float> puffer(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i)
                puffer[size_t(i)] = wert(i);
            m_aus.write(reinterpret_cast<const char*>(puffer.data()), std::streamsize(n * 4));
        }
    }

private:
    std::ofstream m_aus;
};

std::vector<std::string> vokabular()
{
    std::vector<std::string> tokens;
    std::set<std::string> gesehen;
    for (int b = 0; b < 256; ++b) {
        tokens.emplace_back(1, char(b));
        gesehen.insert(tokens.back());
    }
    const char* anlaute[] = {"b", "d", "f", "g", "h", "k",   "l",  "m",  "n",  "p",
                             "r", "s", "t", "w", "z", "sch", "st", "br", "tr", "kl"};
    const char* vokale[] = {"a", "e", "i", "o", "u", "ei", "au", "ie", "ä", "ö", "ü"};
    const char* auslaute[] = {"", "n", "r", "s", "t", "ch", "ng", "l", "m", "ck"};
    std::vector<std::string> silben;
    for (const char* a : anlaute)
        for (const char* v : vokale)
            for (const char* e : auslaute)
                silben.push_back(std::string(a) + v + e);
    size_t i = 0;
    while (tokens.size() < 50257) {
        const std::string& s1 = silben[i % silben.size()];
        const std::string& s2 = silben[(i / silben.size() + i * 7) % silben.size()];
        std::string t = (i / silben.size()) % 2 == 0 ? " " + s1 : s1;
        if (i >= 2 * silben.size())
            t += s2;
        ++i;
        if (gesehen.insert(t).second)
            tokens.push_back(t);
    }
    return tokens;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "Aufruf: %s <ziel> mini|tiny|base|schwer [saat]\n", argv[0]);
        return 2;
    }
    const std::string form = argv[2];
    Form f{};
    if (form == "mini")
        f = {64, 2, 1, 1};
    else if (form == "tiny")
        f = {384, 6, 4, 4};
    else if (form == "base")
        f = {512, 8, 6, 6};
    else if (form == "schwer")
        f = {128, 2, 64, 1};
    else {
        std::fprintf(stderr, "unbekannte Form: %s\n", form.c_str());
        return 2;
    }
    const unsigned saat = argc > 3 ? unsigned(std::stoul(argv[3])) : 1u;

    const int32_t nVocab = 51865, audioKontext = 1500, textKontext = 448, mels = 80;
    const int32_t s = f.zustand;
    Schreiber w(argv[1]);
    if (!w.gut()) {
        std::fprintf(stderr, "nicht schreibbar: %s\n", argv[1]);
        return 1;
    }
    w.i32(0x67676d6c); // "ggml"
    for (int32_t v :
         {nVocab, audioKontext, s, f.koepfe, f.audioSchichten, textKontext, s, f.koepfe, f.textSchichten, mels, 1})
        w.i32(v);

    // Triangular mel filters over the 201 bins of a 400-point FFT.
    const int32_t nFft = 201;
    w.i32(mels);
    w.i32(nFft);
    for (int m = 0; m < mels; ++m) {
        const double mitte = 1.0 + m * (nFft - 2) / double(mels);
        const double breite = 2.0 + m * 0.05;
        for (int k = 0; k < nFft; ++k)
            w.f32(float(std::max(0.0, 1.0 - std::abs(k - mitte) / breite) * 0.01));
    }

    const std::vector<std::string> tokens = vokabular();
    w.i32(int32_t(tokens.size()));
    for (const std::string& t : tokens) {
        w.i32(int32_t(t.size()));
        w.roh(t);
    }

    std::mt19937 zufall(saat);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    auto zufaellig = [&](float streuung) { return [&, streuung](int64_t) { return normal(zufall) * streuung; }; };
    auto konstant = [](float v) { return [v](int64_t) { return v; }; };
    const float proEingang = 1.0f / std::sqrt(float(s));
    const float proEingang4 = 1.0f / std::sqrt(float(4 * s));

    auto block = [&](const std::string& p, bool kreuz) {
        auto attn = [&](const std::string& a) {
            w.tensor(p + a + "_ln.weight", {s}, false, konstant(1.0f));
            w.tensor(p + a + "_ln.bias", {s}, false, konstant(0.0f));
            w.tensor(p + a + ".query.weight", {s, s}, true, zufaellig(proEingang));
            w.tensor(p + a + ".query.bias", {s}, false, konstant(0.0f));
            w.tensor(p + a + ".key.weight", {s, s}, true, zufaellig(proEingang));
            w.tensor(p + a + ".value.weight", {s, s}, true, zufaellig(proEingang));
            w.tensor(p + a + ".value.bias", {s}, false, konstant(0.0f));
            w.tensor(p + a + ".out.weight", {s, s}, true, zufaellig(proEingang));
            w.tensor(p + a + ".out.bias", {s}, false, konstant(0.0f));
        };
        attn("attn");
        if (kreuz)
            attn("cross_attn");
        w.tensor(p + "mlp_ln.weight", {s}, false, konstant(1.0f));
        w.tensor(p + "mlp_ln.bias", {s}, false, konstant(0.0f));
        w.tensor(p + "mlp.0.weight", {s, 4 * s}, true, zufaellig(proEingang));
        w.tensor(p + "mlp.0.bias", {4 * s}, false, konstant(0.0f));
        w.tensor(p + "mlp.2.weight", {4 * s, s}, true, zufaellig(proEingang4));
        w.tensor(p + "mlp.2.bias", {s}, false, konstant(0.0f));
    };

    w.tensor("encoder.positional_embedding", {s, audioKontext}, false, zufaellig(0.02f));
    w.tensor("encoder.conv1.weight", {3, mels, s}, true, zufaellig(1.0f / std::sqrt(3.0f * mels)));
    w.tensor("encoder.conv1.bias", {1, s}, false, konstant(0.0f));
    w.tensor("encoder.conv2.weight", {3, s, s}, true, zufaellig(1.0f / std::sqrt(3.0f * s)));
    w.tensor("encoder.conv2.bias", {1, s}, false, konstant(0.0f));
    w.tensor("encoder.ln_post.weight", {s}, false, konstant(1.0f));
    w.tensor("encoder.ln_post.bias", {s}, false, konstant(0.0f));
    for (int i = 0; i < f.audioSchichten; ++i)
        block("encoder.blocks." + std::to_string(i) + ".", false);

    w.tensor("decoder.positional_embedding", {s, textKontext}, false, zufaellig(0.02f));
    w.tensor("decoder.token_embedding.weight", {s, nVocab}, true, zufaellig(0.5f));
    w.tensor("decoder.ln.weight", {s}, false, konstant(1.0f));
    w.tensor("decoder.ln.bias", {s}, false, konstant(0.0f));
    for (int i = 0; i < f.textSchichten; ++i)
        block("decoder.blocks." + std::to_string(i) + ".", true);
    return w.gut() ? 0 : 1;
}
