#pragma once

// libxcb's keyboard extension, and what its callers share.

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
// The header names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

struct XcbFreigabe {
    void operator()(void* p) const { std::free(p); }
};
// A reply or error of libxcb: the caller owns it and frees it with free().
template <typename T>
using XcbAntwort = std::unique_ptr<T, XcbFreigabe>;
