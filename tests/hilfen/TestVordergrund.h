#pragma once

#include "diktat/Vordergrund.h"

#include <QSet>

// A frontmost program set by the test.
class TestVordergrund final : public Vordergrund {
public:
    std::optional<Programm> aktuell() override { return programm; }
    qint32 eigenePid() const override { return eigene; }
    bool laeuft(qint32 pid) const override { return !beendet.contains(pid); }

    std::optional<Programm> programm;
    qint32 eigene = 4242;
    // Processes that have ended.
    QSet<qint32> beendet;
};
