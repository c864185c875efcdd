/*
 * Keeps the time of last use for each language in one stored dictionary and derives from it which
 * reservation to give up first. Every write reads the whole dictionary, changes one entry and
 * stores it again, so entries of other languages survive.
 */
#include "audio/Sprachplaetze.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QVariantMap>

#include <algorithm>

namespace {

const QString schluessel = Einstellung::sprachplaetzeZuletztGenutzt.name();

// The stored times; empty when any value is not a number.
QVariantMap lesen(UserDefaults& defaults)
{
    const std::optional<QVariantMap> gespeichert = Einstellung::sprachplaetzeZuletztGenutzt.gespeichert(defaults);
    if (!gespeichert)
        return {};
    for (auto it = gespeichert->cbegin(); it != gespeichert->cend(); ++it) {
        const UserDefaults::Type t = UserDefaults::typeOf(UserDefaults::normalised(it.value()));
        if (t != UserDefaults::Type::Integer && t != UserDefaults::Type::Double)
            return {};
    }
    return *gespeichert;
}

} // namespace

namespace Sprachplaetze {

QStringList freigabeKandidaten(const QStringList& reserviert, const QString& gewuenscht, UserDefaults& defaults)
{
    const QVariantMap zeiten = lesen(defaults);
    QStringList kandidaten;
    for (const QString& tag : reserviert)
        if (tag != gewuenscht)
            kandidaten.append(tag);
    // With times en-US 200 and fr-FR 100 and none for de-AT, the order is de-AT, fr-FR, en-US: a
    // language without a time goes first.
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [&zeiten](const QString& a, const QString& b) {
        return zeiten.value(a, 0.0).toDouble() < zeiten.value(b, 0.0).toDouble();
    });
    return kandidaten;
}

void merken(const QString& tag, const QDateTime& zeit, UserDefaults& defaults)
{
    QVariantMap zeiten = lesen(defaults);
    // Milliseconds become a fraction, so 1500 is stored as 1.5 and two uses within one second keep
    // their order.
    zeiten.insert(tag, double(zeit.toMSecsSinceEpoch()) / 1000.0);
    defaults.set(schluessel, zeiten);
}

void vergessen(const QString& tag, UserDefaults& defaults)
{
    QVariantMap zeiten = lesen(defaults);
    zeiten.remove(tag);
    defaults.set(schluessel, zeiten);
}

} // namespace Sprachplaetze
