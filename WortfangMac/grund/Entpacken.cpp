#include "grund/Entpacken.h"

#include <zlib.h>

#include <array>

namespace Entpacken {

namespace {

// `fenster`: zlib's window bits, which also say the wrapper (gzip, zlib or none).
Ergebnis entpacken(const QByteArray& gepackt, int fenster, qint64 grenze)
{
    z_stream strom{};
    if (inflateInit2(&strom, fenster) != Z_OK)
        return {Ausgang::kaputt, {}};
    strom.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gepackt.constData()));
    strom.avail_in = uInt(gepackt.size());
    QByteArray daten;
    std::array<char, 16384> puffer{};
    int rc = Z_OK;
    Ausgang ausgang = Ausgang::kaputt;
    while (true) {
        strom.next_out = reinterpret_cast<Bytef*>(puffer.data());
        strom.avail_out = uInt(puffer.size());
        rc = inflate(&strom, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const qsizetype neu = qsizetype(puffer.size() - strom.avail_out);
        if (daten.size() + neu > grenze) {
            ausgang = Ausgang::zuGross;
            break;
        }
        daten.append(puffer.data(), neu);
        if (rc == Z_STREAM_END) {
            ausgang = Ausgang::gelesen;
            break;
        }
        // Nothing left to read and nothing came out: the packed bytes end before their end.
        if (strom.avail_in == 0 && neu == 0)
            break;
    }
    inflateEnd(&strom);
    if (ausgang != Ausgang::gelesen)
        return {ausgang, {}};
    return {Ausgang::gelesen, daten};
}

} // namespace

Ergebnis koerper(const QByteArray& gepackt, const QByteArray& kodierung, qint64 grenze)
{
    const QByteArray art = kodierung.trimmed().toLower();
    if (art.isEmpty() || art == "identity")
        return {Ausgang::gelesen, gepackt};
    if (art == "gzip" || art == "x-gzip")
        return entpacken(gepackt, 16 + MAX_WBITS, grenze);
    if (art == "deflate") {
        // Meant as zlib's wrapper; some servers send the bare stream.
        Ergebnis mitRahmen = entpacken(gepackt, MAX_WBITS, grenze);
        if (mitRahmen.ausgang != Ausgang::kaputt)
            return mitRahmen;
        return entpacken(gepackt, -MAX_WBITS, grenze);
    }
    return {Ausgang::unbekannt, {}};
}

} // namespace Entpacken
