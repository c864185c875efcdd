#pragma once

#include <QString>

#include <initializer_list>
#include <variant>

// One argument of a user-text format.
using FormatWert = std::variant<QString, qint64, double>;

// Fills a format string of the German user texts: "%@", "%1$@", "%lld", "%2$lld", "%d", "%ld",
// "%f", "%.2f", "%.0f", "%1$.1f" and "%%". Numbers use the C locale's decimal point. A placeholder
// without a matching argument, or with one of another kind, is filled as well as it can be and
// never crashes: a missing argument leaves the placeholder text as written.
QString formatiert(const QString& vorlage, std::initializer_list<FormatWert> werte);
QString formatiert(const QString& vorlage, const QList<FormatWert>& werte);
