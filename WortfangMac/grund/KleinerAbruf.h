#pragma once

#include "grund/HttpAufruf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <tl/expected.hpp>

#include <chrono>
#include <optional>

// One GET of a small document (a flags file, an update feed): always from the network, redirects
// only where they stay as safe, cut off once the body grows past `hoechstGroesse`. The body comes
// back only for a complete 200 answer; otherwise why not: the request's own failure, or the status
// the server answered with.
namespace KleinerAbruf {

struct Fehlschlag {
    std::optional<HttpAufruf::Fehler> fehler; // none: an answer came, with `status`
    int status = 0;
};

QCoro::Task<tl::expected<QByteArray, Fehlschlag>> holen(QUrl adresse, std::chrono::milliseconds zeitlimit,
                                                        qint64 hoechstGroesse);

} // namespace KleinerAbruf
