/*
 * Offers whisper.cpp as a recogniser: names the languages it can take as BCP 47 tags and opens
 * sessions for them. sprachListe() joins whisper.cpp's language codes with the regions ICU knows,
 * using the two helpers for differing codes and for the likely region. The sessions share one
 * speech package, so they also share its loaded model.
 */
#include "audio/linux/WhisperStromErkenner.h"

#include "textregeln/Gebietsschema.h"

#include <QMap>
#include <QRegularExpression>

#include <unicode/locid.h>

namespace {

// whisper.cpp's codes that BCP 47 writes otherwise.
QString alsBcp47(const QString& whisper)
{
    // A code that is not listed passes unchanged: "de" stays "de", "no" becomes "nb".
    static const QMap<QString, QString> anders{
        {QStringLiteral("no"), QStringLiteral("nb")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("tl"), QStringLiteral("fil")},
    };
    return anders.value(whisper, whisper);
}

// Skips the first part, the language, and takes the first part of two capitals. In "zh-Hans-CN"
// the script "Hans" does not match and "CN" is returned; a numeric region such as "419" gives an
// empty string.
QString wahrscheinlicheRegion(const QString& sprache)
{
    static const QRegularExpression region(QStringLiteral("^[A-Z]{2}$"));
    const QStringList teile = Gebietsschema::wahrscheinlicheTeile(sprache).split(u'-', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < teile.size(); ++i)
        if (region.match(teile[i]).hasMatch())
            return teile[i];
    return {};
}

} // namespace

WhisperStromErkenner::WhisperStromErkenner()
    : WhisperStromErkenner(Umgebung{})
{}

// The package is made from m_umgebung, which therefore has to stay declared before m_paket. It
// needs a shared_ptr because it calls shared_from_this().
WhisperStromErkenner::WhisperStromErkenner(Umgebung umgebung)
    : m_umgebung(std::move(umgebung))
    , m_paket(std::make_shared<WhisperSprachpaket>(m_umgebung.paket))
{}

const QStringList& WhisperStromErkenner::sprachListe()
{
    static const QStringList liste = [] {
        // A region can be entered several times for one language, as ICU also lists locales by
        // script ("sr_Cyrl_RS", "sr_Latn_RS"); the contains() test below drops the repeats.
        QMultiMap<QString, QString> regionen; // language -> region, from ICU's locale data
        int32_t anzahl = 0;
        const icu::Locale* alle = icu::Locale::getAvailableLocales(anzahl);
        static const QRegularExpression zweiBuchstaben(QStringLiteral("^[A-Z]{2}$"));
        for (int32_t i = 0; i < anzahl; ++i) {
            const QString region = QString::fromLatin1(alle[i].getCountry());
            if (zweiBuchstaben.match(region).hasMatch())
                regionen.insert(QString::fromLatin1(alle[i].getLanguage()), region);
        }
        QStringList tags;
        for (const QString& whisper : WhisperMotor::sprachen()) {
            const QString sprache = alsBcp47(whisper);
            QStringList eigene;
            const QString wahrscheinlich = wahrscheinlicheRegion(sprache);
            if (!wahrscheinlich.isEmpty())
                eigene.append(sprache + u'-' + wahrscheinlich);
            // Sorted, so that the order does not depend on how ICU lists its locales; only the
            // likely region stays in front.
            QStringList weitere = regionen.values(sprache);
            weitere.sort();
            for (const QString& r : weitere)
                if (const QString tag = sprache + u'-' + r; !eigene.contains(tag))
                    eigene.append(tag);
            if (eigene.isEmpty())
                eigene.append(sprache);
            // Keeps each tag once, even if two codes lead to the same one.
            for (const QString& tag : eigene)
                if (!tags.contains(tag))
                    tags.append(tag);
        }
        return tags;
    }();
    return liste;
}

QCoro::Task<QStringList> WhisperStromErkenner::unterstuetzteSprachen()
{
    co_return sprachListe();
}

// Cheap: the model is asked for only when the session starts.
std::unique_ptr<ErkennerSitzung> WhisperStromErkenner::sitzung(const QString& tag)
{
    return std::make_unique<WhisperStromSitzung>(m_paket, tag, m_umgebung.takt);
}
