#pragma once

#include "diktat/Klangspieler.h"

#include <QList>

// Records the sounds instead of playing them.
class TestKlangspieler final : public Klangspieler {
public:
    void spielen(const QString& name, double lautstaerke) override { gespielt.append({name, lautstaerke}); }
    QList<std::pair<QString, double>> gespielt;
};
