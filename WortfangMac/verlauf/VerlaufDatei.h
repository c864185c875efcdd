#pragma once

#include "verlauf/MacVerlaufEintrag.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

#include <atomic>
#include <optional>

// The history file read entry by entry: a damaged entry (a broken byte in its text, a quote or a
// brace gone) costs that entry, not the file. Each element of the top-level array is cut out by
// its brackets and read on its own; where the damage confused the cut, the file is cut again at
// the boundaries its writer puts between entries ("},{"). Plain functions, any thread.
namespace VerlaufDatei {

struct Gelesen {
    // The entries that read, in the file's order.
    QList<MacVerlaufEintrag> eintraege;
    // The elements that do not read, byte for byte as they stood; neighbours that do not read
    // stay one piece, with what stood between them.
    QByteArrayList unlesbar;
    // Some of the file was no JSON at all (not merely an element that is no entry).
    bool beschaedigt = false;
};

// None when the bytes are no JSON array at all (nothing but white space before a "["). `abbruch`,
// when set, stops the reading between two elements; what was read by then comes back.
std::optional<Gelesen> lesen(const QByteArray& daten, const std::atomic<bool>* abbruch = nullptr);

// The side file for what did not read: its pieces as a JSON array, each as it stood.
QByteArray beiseiteText(const QByteArrayList& unlesbar);

} // namespace VerlaufDatei
