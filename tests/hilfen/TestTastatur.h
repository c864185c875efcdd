#pragma once

#include "diktat/Tastatur.h"

#include <QList>

#include <functional>

// Records the keystrokes instead of sending them.
class TestTastatur final : public Tastatur {
public:
    struct Druck {
        Taste taste;
        bool terminal;
        friend bool operator==(const Druck&, const Druck&) = default;
    };

    bool verfuegbar() const override { return vorhanden; }
    bool druecken(Taste taste, bool terminal) override
    {
        if (!gelingt)
            return false;
        drucke.append({taste, terminal});
        if (beimDruck)
            beimDruck(taste);
        return true;
    }

    bool tasteGehalten(const QList<quint32>& codes) override
    {
        if (gehaltenFuer <= 0 || !codes.contains(gehalteneTaste))
            return false;
        --gehaltenFuer;
        return true;
    }

    QList<Druck> drucke;
    // How many more questions find `gehalteneTaste` still down.
    int gehaltenFuer = 0;
    // The key held: by default the key of this program's shortcut in `kuerzeltaste`.
    quint32 gehalteneTaste = kuerzeltaste;
    static constexpr quint32 kuerzeltaste = 65;
    // False: the display has no way to send keystrokes (no XTest).
    bool vorhanden = true;
    // False: the events cannot be made.
    bool gelingt = true;
    // What the focused program does with the keystroke (e.g. copy its selection).
    std::function<void(Taste)> beimDruck;
};
