#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

// One GET of a small document (a flags file, an update feed): always from the network, redirects
// only where they stay as safe, cut off once the body grows past `hoechstGroesse`. The body comes
// back only for a complete 200 answer.
namespace KleinerAbruf {

QCoro::Task<std::optional<QByteArray>> holen(QUrl adresse, std::chrono::milliseconds zeitlimit, qint64 hoechstGroesse);

} // namespace KleinerAbruf
