/*
 * Gives each phase its log text; only `fehler` carries its message, so an empty one reads
 * "fehler()". The final return serves values outside the enumeration.
 */
#include "diktat/MacDiktatPhase.h"

QString MacDiktatPhase::text() const
{
    switch (fall) {
    case Fall::bereit:
        return QStringLiteral("bereit");
    case Fall::laedt:
        return QStringLiteral("laedt");
    case Fall::nimmtAuf:
        return QStringLiteral("nimmtAuf");
    case Fall::verarbeitet:
        return QStringLiteral("verarbeitet");
    case Fall::fertig:
        return QStringLiteral("fertig");
    case Fall::fehler:
        return QStringLiteral("fehler(") + meldung + u')';
    }
    return QString();
}
