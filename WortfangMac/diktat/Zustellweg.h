#pragma once

#include "diktat/Zustellpaket.h"

#include <QCoroTask>

// Where the controller hands a finished text: the `Diktatzustellung` in the program, a catcher in
// tests that look at the packets. Main thread; true when the text went out.
class Zustellweg {
public:
    virtual ~Zustellweg() = default;
    virtual QCoro::Task<bool> zustellen(Zustellpaket paket) = 0;
    virtual QCoro::Task<bool> bearbeitungZustellen(Bearbeitungspaket paket) = 0;
};
