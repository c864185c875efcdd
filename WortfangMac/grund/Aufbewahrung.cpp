/*
 * Copies a stored value to the first free key of a numbered series, stopping early when a key on
 * the way already holds an equal value.
 */
#include "grund/Aufbewahrung.h"

#include "grund/UserDefaults.h"

namespace Aufbewahrung {

QString aufbewahren(UserDefaults& speicher, const QString& schluessel, const QString& ziel)
{
    if (!speicher.isStored(schluessel))
        return {};
    const QVariant wert = speicher.value(schluessel);
    for (int nummer = 1;; ++nummer) {
        const QString kandidat = nummer == 1 ? ziel : ziel + u'-' + QString::number(nummer);
        if (!speicher.isStored(kandidat)) {
            speicher.set(kandidat, wert);
            return kandidat;
        }
        // Repeated calls with an unchanged value therefore add no further copies.
        if (speicher.value(kandidat) == wert)
            return {};
    }
}

} // namespace Aufbewahrung
