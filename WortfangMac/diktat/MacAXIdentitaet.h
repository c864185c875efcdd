#pragma once

#include <QString>

// The identity of one element of another program's accessibility tree: the bus name of the program's
// connection and the object path of the element. Two identities are equal when both are equal, which
// is how AT-SPI tells its objects apart; it never compares pointers. A plain value, usable on any
// thread; it holds no reference into the accessibility library.
struct MacAXIdentitaet {
    QString bus;
    QString pfad;

    friend bool operator==(const MacAXIdentitaet&, const MacAXIdentitaet&) = default;
};
