#include "textregeln/Hoeflichkeitsform.h"

#include "textregeln/Anredeformeln.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QSet<QString>& sieEinleiter()
{
    static const QSet<QString> menge{u"ob"_s, u"dass"_s, u"wenn"_s, u"falls"_s};
    return menge;
}

const QSet<QString>& sieVerben()
{
    static const QSet<QString> menge{
        u"haben"_s,   u"hatten"_s, u"hätten"_s,  u"sind"_s,    u"waren"_s,   u"wären"_s,    u"werden"_s,
        u"würden"_s,  u"können"_s, u"könnten"_s, u"möchten"_s, u"wollen"_s,  u"wollten"_s,  u"sollen"_s,
        u"sollten"_s, u"müssen"_s, u"müssten"_s, u"dürfen"_s,  u"dürften"_s, u"brauchen"_s, u"bräuchten"_s};
    return menge;
}

const QSet<QString>& praepositionen()
{
    static const QSet<QString> menge{
        u"von"_s,    u"an"_s,  u"für"_s,   u"mit"_s,  u"bei"_s,   u"zu"_s,    u"zur"_s,   u"zum"_s,   u"in"_s,
        u"im"_s,     u"auf"_s, u"über"_s,  u"nach"_s, u"aus"_s,   u"um"_s,    u"durch"_s, u"gegen"_s, u"ohne"_s,
        u"seit"_s,   u"vor"_s, u"wegen"_s, u"laut"_s, u"trotz"_s, u"gemäß"_s, u"unter"_s, u"neben"_s, u"zwischen"_s,
        u"hinter"_s, u"ans"_s, u"aufs"_s,  u"fürs"_s, u"beim"_s,  u"vom"_s,   u"ins"_s};
    return menge;
}

namespace {

QString wortDavor(QStringView text)
{
    return normalform(letztesWort(text));
}

QString wortDanach(QStringView text)
{
    const QStringList w = ersteWoerter(text, 1);
    return w.isEmpty() ? QString() : w.first();
}

// Only the neighbourhood of a match matters; a bounded window keeps long letters linear.
QStringView davor(const QString& text, qsizetype position)
{
    const qsizetype anfang = std::max<qsizetype>(0, position - 200);
    return QStringView(text).mid(anfang, position - anfang);
}

QStringView danach(const QString& text, qsizetype position)
{
    return QStringView(text).mid(position, 200);
}

} // namespace

bool istFoermlicheAnrede(const QString& text)
{
    const qsizetype umbruch = text.indexOf(u'\n');
    const QStringList woerter = normalformen(woerterZerlegen(umbruch < 0 ? text : text.left(umbruch)).mid(0, 6));
    if (woerter.isEmpty())
        return false;
    if (woerter[0].startsWith(u"geehrt") ||
        (woerter.size() > 1 && woerter[0] == u"sehr" && woerter[1].startsWith(u"geehrt")))
        return true;
    // A title right after the greeting ("Guten Tag Herr Schmidt", "Liebe Frau Meier"); a "Frau"
    // elsewhere in the line ("Eine Frau, die …") is no salutation.
    for (const Anredeformel& formel : anredeFormeln()) {
        const qsizetype n = formel.woerter.size();
        if (n < woerter.size() && std::equal(formel.woerter.cbegin(), formel.woerter.cend(), woerter.cbegin()))
            return anredeTitel().contains(woerter[n]);
    }
    return false;
}

bool letztesWortAmSatzanfang(QStringView text)
{
    QStringView t = Zeichenklassen::trimmenEnde(text, Zeichenklassen::blank);
    t = Zeichenklassen::trimmenEnde(t, [](char32_t c) { return !Zeichenklassen::leerraum(c); });
    t = Zeichenklassen::trimmenEnde(t, Zeichenklassen::blank);
    if (t.isEmpty())
        return true;
    const QStringView letztes = Grapheme::letztes(t);
    return letztes == u"." || letztes == u"!" || letztes == u"?" || letztes == u"\u2026" ||
           istZeilenumbruchZeichen(letztes);
}

QString sieGross(const QString& text)
{
    static const Muster sie(u"(?<![\\p{L}])sie(?![\\p{L}])"_s);
    const QList<Treffer> treffer = sie.alle(text);
    QString ergebnis = text;
    for (auto it = treffer.crbegin(); it != treffer.crend(); ++it) {
        const QString vorher = wortDavor(davor(ergebnis, it->anfang()));
        const bool gross =
            normalform(wortDanach(danach(ergebnis, it->ende()))) == u"sich" || sieEinleiter().contains(vorher) ||
            (sieVerben().contains(vorher) && letztesWortAmSatzanfang(QStringView(ergebnis).left(it->anfang())));
        if (gross)
            ergebnis.replace(it->anfang(), 3, u"Sie"_s);
    }
    return ergebnis;
}

QString hoeflichkeitsformGross(const QString& text, bool sieVorgegeben)
{
    if (!sieVorgegeben && !istFoermlicheAnrede(text))
        return text;
    static const Muster ihnen(u"(?<![\\p{L}])ihnen(?![\\p{L}])"_s);
    static const Muster besitz(u"(?<![\\p{L}])(ihr|ihre|ihren|ihrem|ihrer|ihres)(?![\\p{L}])"_s);
    QString ergebnis = sieGross(ihnen.ersetzenWoertlich(text, u"Ihnen"_s));

    const QList<Treffer> treffer = besitz.alle(ergebnis);
    for (auto it = treffer.crbegin(); it != treffer.crend(); ++it) {
        const QString folgewort = wortDanach(danach(ergebnis, it->ende()));
        const QStringView buchstaben =
            Zeichenklassen::trimmenAnfang(folgewort, [](char32_t c) { return !Zeichenklassen::buchstabe(c); });
        const bool gross = praepositionen().contains(wortDavor(davor(ergebnis, it->anfang()))) ||
                           Zeichenklassen::istGross(Grapheme::erstes(buchstaben));
        if (gross)
            ergebnis.replace(it->anfang(), 1, u"I"_s);
    }
    return ergebnis;
}

} // namespace PoliturNachbereitung
