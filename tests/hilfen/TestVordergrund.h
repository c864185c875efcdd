#pragma once

#include "diktat/Vordergrund.h"

// A frontmost program set by the test.
class TestVordergrund final : public Vordergrund {
public:
    std::optional<Programm> aktuell() override { return programm; }
    qint32 eigenePid() const override { return eigene; }

    std::optional<Programm> programm;
    qint32 eigene = 4242;
};
