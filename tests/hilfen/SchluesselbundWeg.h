#pragma once

#include "FakeSchluesselbund.h"

#include "grund/Keychain.h"
#include "grund/TresorZwischenspeicher.h"
#include "grund/linux/SecretServiceTresor.h"

#include <chrono>

// The application's own way to the keyring (the Secret Service client through libsecret, and what
// it answered kept in memory) ending at a fake keyring on the test's private bus, in place of the
// keychain's store for as long as this object lives.
struct SchluesselbundWeg {
    explicit SchluesselbundWeg(std::chrono::milliseconds zeitlimit = std::chrono::seconds(3))
        : dienst(Keychain::dienst(), zeitlimit)
        , zwischenspeicher(dienst)
        , ersatz(zwischenspeicher)
    {}

    FakeSchluesselbund bund;
    SecretServiceTresor dienst;
    TresorZwischenspeicher zwischenspeicher;
    Keychain::TresorErsatz ersatz;
};
