#pragma once

#include <QByteArray>

#include <optional>

// An HTTP body in the content coding its answer names ("gzip", "deflate"), unpacked. For the
// clients that ask for an answer as it is stored ("Accept-Encoding: identity"), which turns Qt's
// own unpacking off, and then get it packed all the same. Plain functions, any thread.
namespace Entpacken {

enum class Ausgang {
    gelesen,   // `daten` holds the body as it is meant
    zuGross,   // unpacked, it would grow past the cap
    kaputt,    // the packed bytes do not unpack
    unbekannt, // a coding this program cannot read (br, zstd, …)
};

struct Ergebnis {
    Ausgang ausgang = Ausgang::gelesen;
    QByteArray daten;
};

// `kodierung`: the answer's Content-Encoding (empty or "identity": the body is taken as it is).
// Never more than `grenze` bytes are held while unpacking.
Ergebnis koerper(const QByteArray& gepackt, const QByteArray& kodierung, qint64 grenze);

} // namespace Entpacken
