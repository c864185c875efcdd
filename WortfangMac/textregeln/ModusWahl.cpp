/*
 * Maps the source of a run's mode to its stored text and back, and finds a signal phrase at the
 * start of a dictation. `bauen` joins each phrase fragment with shared pieces for the word end,
 * the strict follow-up and the separators, and compiles one pattern per mode. `signalwortMuster`
 * keeps the two finished lists, and `signalwortErkennen` tries one of them in table order and cuts
 * the matched part off the text.
 */
#include "textregeln/ModusWahl.h"

#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

QString ModusWahl::kennung(Quelle quelle)
{
    switch (quelle) {
    case Quelle::global:
        return u"global"_s;
    case Quelle::automatik:
        return u"automatik"_s;
    case Quelle::manuell:
        return u"manuell"_s;
    case Quelle::signalwort:
        return u"signalwort"_s;
    }
    return u"global"_s;
}

std::optional<ModusWahl::Quelle> ModusWahl::quelleAus(const QString& kennung)
{
    for (Quelle q : {Quelle::global, Quelle::automatik, Quelle::manuell, Quelle::signalwort}) {
        if (ModusWahl::kennung(q) == kennung)
            return q;
    }
    return std::nullopt;
}

bool ModusWahl::gilt(Quelle quelle, DictationMode global)
{
    return quelle != Quelle::automatik || global == DictationMode::aiPrompt;
}

namespace {

// ‐ U+2010, ‑ U+2011 (non-breaking hyphen), … U+2026, – U+2013, — U+2014.
const QString wortende = u"(?=$|[^\\p{L}\\p{N}\\-\u2010\u2011]|[\\-\u2010\u2011](?![\\p{L}\\p{N}]))"_s;
// A lookahead consumes nothing, so `trenner` can still swallow the mark it has seen. "als Prompt
// schreibe" fails here, while "als Prompt: schreibe" passes.
const QString strengNachlauf =
    u"(?=\\s*(?:$|[:,.;!\u2026\u2013\u2014"_s + u"\\-\u2010\u2011"_s + u"]|(?:doppelpunkt|komma)(?![\\p{L}\\p{N}])))"_s;
const QString trenner = u"[\\s:,.;!\u2026\u2013\u2014\\-\u2010\u2011]*"_s;
// The word must end after "komma", so "Kommando" stays in the dictation.
const QString gesprochenerTrenner = u"(?:(?:doppelpunkt|komma)(?![\\p{L}\\p{N}])"_s + trenner + u")?"_s;

const QList<std::pair<DictationMode, QString>>& zeilen()
{
    static const QList<std::pair<DictationMode, QString>> liste{
        {DictationMode::email, u"als\\s+(?:e[\\-\u2010\u2011]?\\s*)?mail"_s},
        {DictationMode::message, u"als\\s+nachricht"_s},
        {DictationMode::note, u"als\\s+notiz"_s},
        {DictationMode::aiPrompt, u"als\\s+(?:ki[\\-\u2010\u2011]?\\s*)?prompt"_s},
        {DictationMode::raw, u"(?:als|nur)\\s+transkript"_s},
    };
    return liste;
}

QList<std::pair<DictationMode, std::shared_ptr<const Muster>>> bauen(ModusWahl::Strenge strenge)
{
    QList<std::pair<DictationMode, std::shared_ptr<const Muster>>> liste;
    for (const auto& [modus, fragment] : zeilen()) {
        // `wortende` rejects "als Mailbox" and "als Mail-Adresse", but lets "als Mail - hallo"
        // through.
        QString quelle = u"^\\s*(?:"_s + fragment + u')' + wortende;
        if (strenge == ModusWahl::Strenge::streng)
            quelle += strengNachlauf;
        quelle += trenner + gesprochenerTrenner;
        auto muster = std::make_shared<const Muster>(quelle, Muster::Option::grossKleinEgal);
        if (muster->gueltig())
            liste.append({modus, muster});
    }
    return liste;
}

} // namespace

const QList<std::pair<DictationMode, std::shared_ptr<const Muster>>>& ModusWahl::signalwortMuster(Strenge strenge)
{
    // The first call builds both lists, whichever strictness it asks for. A thread that arrives
    // meanwhile waits for the static to be ready.
    static const auto nachsichtig = bauen(Strenge::nachsichtig);
    static const auto streng = bauen(Strenge::streng);
    return strenge == Strenge::streng ? streng : nachsichtig;
}

std::optional<ModusWahl::Signalwort> ModusWahl::signalwortErkennen(const QString& text, Strenge strenge)
{
    for (const auto& [modus, muster] : signalwortMuster(strenge)) {
        const std::optional<Treffer> treffer = muster->suchen(text);
        if (!treffer)
            continue;
        // For "als Mail: hallo Anna" the match ends at 10, after the blank, and the rest becomes
        // "Hallo Anna".
        const QString rest = Zeichenklassen::ohneRand(QStringView(text).mid(treffer->ende())).toString();
        return Signalwort{modus, Schreibung::anfangGross(rest)};
    }
    return std::nullopt;
}

void ModusWahl::vorbereiten()
{
    signalwortMuster(Strenge::nachsichtig);
    signalwortMuster(Strenge::streng);
}
