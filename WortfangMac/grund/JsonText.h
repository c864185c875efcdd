#pragma once

#include <QByteArray>
#include <QString>

// Hand-written JSON for stored forms whose key order is fixed (QJsonDocument sorts keys).
namespace JsonText {

// A JSON string literal (with the quotes), UTF-8.
QByteArray zeichenkette(const QString& text);

} // namespace JsonText
