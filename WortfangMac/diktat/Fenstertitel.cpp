/*
 * Reduces a title to a comparable form: counters become spaces, then white-space runs collapse and
 * the ends fall away.
 */
#include "diktat/Fenstertitel.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString normalisieren(const QString& titel, const QRegularExpression& zaehler)
{
    static const QRegularExpression leerraum(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString ohne = titel;
    // A space, not nothing, keeps `Post(3)Ein` from fusing into one word; it yields `Post Ein`.
    ohne.replace(zaehler, QStringLiteral(" "));
    return ohne.split(leerraum, Qt::SkipEmptyParts).join(u' ');
}

} // namespace

namespace Fenstertitel {

QString fuerVergleich(const QString& titel)
{
    // `\p{N}` also matches number characters that are no decimal digits, such as `Ⅳ`; `fuerHash`
    // keeps those.
    static const QRegularExpression zaehler(QStringLiteral("\\([\\p{N}]+\\+?\\)"));
    return normalisieren(titel, zaehler);
}

QString fuerHash(const QString& titel)
{
    // Decimal digits of every script, as the digit class of the text rules' regular expressions.
    static const QRegularExpression zaehler(QStringLiteral("\\(\\d+\\+?\\)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return normalisieren(titel, zaehler);
}

qint64 hash(const QString& titel)
{
    return qint64(qHash(fuerHash(titel)));
}

} // namespace Fenstertitel
