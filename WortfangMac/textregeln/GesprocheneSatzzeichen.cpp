#include "textregeln/GesprocheneSatzzeichen.h"

#include "textregeln/FormRegel.h"
#include "textregeln/Muster.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Satzanschluss.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QList<std::pair<QString, QString>>& gesprocheneZeichen()
{
    static const QList<std::pair<QString, QString>> tabelle{
        {u"neuer absatz"_s, u"\n\n"_s},  {u"neue zeile"_s, u"\n"_s},      {u"zeilenumbruch"_s, u"\n"_s},
        {u"fragezeichen"_s, u"?"_s},     {u"ausrufezeichen"_s, u"!"_s},   {u"doppelpunkt"_s, u":"_s},
        {u"new paragraph"_s, u"\n\n"_s}, {u"new line"_s, u"\n"_s},        {u"line break"_s, u"\n"_s},
        {u"question mark"_s, u"?"_s},    {u"exclamation mark"_s, u"!"_s}, {u"exclamation point"_s, u"!"_s}};
    return tabelle;
}

const QSet<QString>& kommaAlsWortVorgaenger()
{
    static const QSet<QString> menge{u"das"_s,   u"ein"_s,    u"kein"_s,    u"dem"_s,  u"einem"_s,  u"keinem"_s,
                                     u"jedes"_s, u"dieses"_s, u"welches"_s, u"und"_s,  u"oder"_s,   u"als"_s,
                                     u"mit"_s,   u"ohne"_s,   u"vor"_s,     u"nach"_s, u"hinter"_s, u"zwischen"_s,
                                     u"auf"_s,   u"im"_s,     u"zum"_s,     u"beim"_s, u"vom"_s,    u"ins"_s};
    return menge;
}

bool kommaIstNomen(const QString& davor, QStringView danach)
{
    if (!kommaAlsWortVorgaenger().contains(davor))
        return false;
    const QStringList woerter = normalformen(ersteWoerter(danach, 3));
    // A clause after it shows that the "ein", "auf", "das" before it was a verb's particle or a
    // pronoun ("die Nacht tritt ein Komma da niemand …", "das Komma was sie wissen"). A speaker who
    // says the commas would have said the one before a relative clause about the noun as well.
    return woerter.isEmpty() || !beginntSatzteil(woerter);
}

namespace {

// Whether `wort` is a German postcode: five digits, written as such.
bool postleitzahl(QStringView wort)
{
    return wort.size() == 5 && std::all_of(wort.cbegin(), wort.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool kommaBleibtWort(QStringView wortDavor, QStringView danach)
{
    if (kommaIstNomen(normalform(wortDavor), danach))
        return true;
    const QStringList naechste = ersteWoerter(danach, 2);
    if (!istZahlwortOderZahl(wortDavor) || naechste.isEmpty() || !istZahlwortOderZahl(naechste.first()))
        return false;
    // A house number, the comma, a postcode and its town: "Gartenstraße 5 Komma 10115 Berlin". A
    // decimal of five places is none, before a word in lower case, a unit or a spoken mark ("3 Komma
    // 14159 Euro").
    const bool adresse = Zeichenklassen::alle(wortDavor, Zeichenklassen::zahlzeichen) &&
                         postleitzahl(naechste.first()) && naechste.size() > 1 && wieNomenGeschrieben(naechste[1]) &&
                         !FormRegel::zahlEinheiten().contains(normalform(naechste[1])) &&
                         !zeichenwortAmAnfang(naechste[1]);
    return !adresse;
}

namespace {

struct Zeile {
    Muster muster;
    QString ersatz;
    bool umbruch;
};

const QList<Zeile>& zeilen()
{
    static const QList<Zeile> liste = [] {
        QList<Zeile> l;
        for (const auto& [phrase, ersatz] : gesprocheneZeichen()) {
            // The whitespace before the phrase goes with it; one ". , ;" written right after it by
            // the recogniser too, as long as the end or whitespace follows that mark.
            Muster m(u"(?i)(^|\\s)"_s + Muster::maskieren(phrase) + u"(?:[.,;](?=$|\\s))?(?=$|\\s|[.,!?;:])"_s);
            l.append(Zeile{std::move(m), ersatz, ersatz.startsWith(u'\n')});
        }
        return l;
    }();
    return liste;
}

} // namespace

QString gesprocheneSatzzeichen(const QString& text)
{
    // Anchored at the first blank of a run, so a long run of blanks is not rescanned from every
    // blank in it.
    static const Muster umbruchRaender(u"(?<![ \\t])[ \\t]*+\\n[ \\t]*+"_s);
    QString ergebnis = text;
    // The phrases are lower-case ASCII: a row can only match where the folded text holds its
    // phrase, so most rows are skipped without running their pattern.
    QString gefaltet = Schreibung::falten(ergebnis);
    for (qsizetype i = 0; i < zeilen().size(); ++i) {
        const Zeile& zeile = zeilen()[i];
        const QString& phrase = gesprocheneZeichen()[i].first;
        if (zeile.muster.gueltig() && gefaltet.contains(phrase)) {
            const QString vorher = ergebnis;
            ergebnis = zeile.muster.ersetzenMit(vorher, [&](const Treffer& t) {
                // The phrase starts after the blank of group 1; the folded phrase is as long as the
                // written one.
                const qsizetype anfang = t.bereich(1).ende();
                const QStringView v(vorher);
                if (zeichenwortIstNomen(v.left(anfang), v.mid(anfang, phrase.size()), v.mid(anfang + phrase.size())))
                    return t.in(vorher).toString();
                return zeile.ersatz;
            });
            if (ergebnis != vorher)
                gefaltet = Schreibung::falten(ergebnis);
        }
        // Tidies every line break of the text, also those that were there before.
        if (zeile.umbruch && ergebnis.contains(u'\n'))
            ergebnis = umbruchRaender.ersetzenWoertlich(ergebnis, u"\n"_s);
    }
    return ergebnis;
}

namespace {

// Each distinct word is compiled once; callers pass a handful of fixed words.
std::shared_ptr<const Muster> wortMuster(const QString& wort)
{
    return Muster::gespeichert(u"(?i)(?<![\\p{L}\\p{N}_-])"_s + Muster::maskieren(wort) + u"(?![\\p{L}\\p{N}_-])"_s);
}

// The whole word that the letters at `bereich` end: the run of letters may begin before them.
QString ganzesWort(const QString& text, const Bereich& bereich)
{
    const qsizetype anfang =
        Zeichenklassen::trimmenEnde(QStringView(text).left(bereich.anfang), Zeichenklassen::buchstabe).size();
    return text.mid(anfang, bereich.ende() - anfang);
}

} // namespace

bool enthaeltWort(const QString& wort, const QString& text)
{
    return wortMuster(wort)->findet(text);
}

QString gesprochenesKomma(const QString& text, const QString& roh, const QString& sprache)
{
    if (Sprachprofil::basisSprache(sprache) != u"de")
        return text;
    if (!enthaeltWort(u"komma"_s, roh))
        return text;

    static const Muster nachFalschemEnde(u"([\\p{L}\\p{N}])[.,;:]\\s+[Kk]omma[,.;:]?\\s+(?=\\p{Ll})"_s);
    const QString ergebnis = nachFalschemEnde.ersetzen(text, u"$1, "_s);

    // The run of lower-case letters is taken from its start only: tried from every letter of a
    // long word, the pattern would rescan the word from each of them.
    static const Muster zwischenWoertern(u"(?<!\\p{Ll})(\\p{Ll}+)\\s+komma\\s+(?=\\p{Ll})"_s);
    if (!zwischenWoertern.gueltig())
        return ergebnis;
    return zwischenWoertern.ersetzenMit(ergebnis, [&](const Treffer& t) {
        const QString buchstaben = t.in(ergebnis, 1).toString();
        // The exception looks at the whole word: "Das komma fehlt" must not become "Das, fehlt"
        // because the letters "as" are no exception.
        if (kommaBleibtWort(ganzesWort(ergebnis, t.bereich(1)), QStringView(ergebnis).mid(t.ende())))
            return t.in(ergebnis).toString();
        return QString(buchstaben + u", "_s);
    });
}

} // namespace PoliturNachbereitung
