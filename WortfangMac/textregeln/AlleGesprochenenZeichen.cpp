#include "textregeln/AlleGesprochenenZeichen.h"

#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Satzanschluss.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QSet<QString>& punktAlsWortVorgaenger()
{
    static const QSet<QString> menge{
        u"der"_s,    u"den"_s,     u"dem"_s,     u"des"_s,     u"ein"_s,     u"einen"_s, u"einem"_s,  u"eines"_s,
        u"kein"_s,   u"keinen"_s,  u"keinem"_s,  u"jeder"_s,   u"jeden"_s,   u"jedem"_s, u"dieser"_s, u"diesen"_s,
        u"diesem"_s, u"welcher"_s, u"welchen"_s, u"unser"_s,   u"unseren"_s, u"mein"_s,  u"meinen"_s, u"dein"_s,
        u"am"_s,     u"im"_s,      u"zum"_s,     u"vom"_s,     u"beim"_s,    u"auf"_s,   u"um"_s,     u"bis"_s,
        u"ab"_s,     u"über"_s,    u"nach"_s,    u"vor"_s,     u"als"_s,     u"mit"_s,   u"ohne"_s,   u"pro"_s,
        u"je"_s,     u"und"_s,     u"oder"_s,    u"einzigen"_s};
    return menge;
}

const QSet<QString>& punktAdjektive()
{
    return adjektivStaemme();
}

const QSet<QString>& zeichenAlsWortVorgaenger()
{
    static const QSet<QString> menge{u"die"_s,    u"der"_s,    u"eine"_s,   u"einer"_s, u"keine"_s,
                                     u"jede"_s,   u"diese"_s,  u"welche"_s, u"zwei"_s,  u"beide"_s,
                                     u"beiden"_s, u"offene"_s, u"mit"_s,    u"ohne"_s,  u"in"_s,
                                     u"im"_s,     u"den"_s,    u"dem"_s,    u"das"_s,   u"ein"_s};
    return menge;
}

namespace {

enum class Art { komma, semikolon, punkt, strich, klammerAuf, klammerZu, anfuehrung };

struct Gesprochen {
    Art art;
    QString wort; // as the folded text must contain it
    Muster muster;
};

// A mark that attaches to the word before it: the recogniser's own mark before it (group 1) and
// after it go with the spoken word. The look-behind anchors every match at the end of a word, so a
// long run of blanks is never rescanned.
QString nachWort(const QString& wort, const QString& danach)
{
    return u"(?i)(?<=\\S)([.,;:]?)[ \\t]++"_s + wort + u"(?:["_s + danach + u"](?=\\s|$))?(?=\\s|$)"_s;
}

const QList<Gesprochen>& gesprochene()
{
    static const QList<Gesprochen> liste{
        {Art::klammerAuf, u"klammer"_s,
         Muster(u"(?i)(?:(?<=\\S)[ \\t]++|^)klammer[ \\t]++auf(?:[.,;:](?=\\s|$))?(?=\\s|$)[ \\t]*+"_s)},
        {Art::klammerZu, u"klammer"_s, Muster(u"(?i)(?<=\\S)[ \\t]++klammer[ \\t]++zu(?=\\s|$|[.,;:!?])"_s)},
        {Art::anfuehrung, u"anführungszeichen"_s,
         Muster(u"(?i)(?:(?<=\\S)[ \\t]++|^)anführungszeichen(?:[ \\t]++(auf|unten|zu|oben)(?=[\\s.,;:]|$))?"
                u"(?:[.,;:](?=\\s|$))?(?=\\s|$)([ \\t]*+)"_s)},
        {Art::komma, u"komma"_s, Muster(nachWort(u"komma"_s, u".,;:"_s))},
        {Art::semikolon, u"semikolon"_s, Muster(nachWort(u"semikolon"_s, u".,;:"_s))},
        {Art::strich, u"gedankenstrich"_s, Muster(nachWort(u"gedankenstrich"_s, u".,;:"_s))},
        // Last, so that the places of the full stops it writes are those of the result.
        {Art::punkt, u"punkt"_s, Muster(nachWort(u"punkt"_s, u".,;:!?"_s))},
    };
    return liste;
}

// Whether an adjective before "Punkt" shows the noun: "wichtiger", "springende", "nächsten". Only an
// inflected one: "gut Punkt", "offen Punkt" end a sentence. An ordinal without an article only in
// the form that goes with a bare "Punkt" ("sechster Punkt"): "achten", "achte" are verbs as well.
bool punktAdjektiv(const QString& wort)
{
    for (const QStringView endung : {u"e", u"er", u"en", u"es", u"em"}) {
        if (wort.endsWith(endung) && punktAdjektive().contains(wort.chopped(endung.size())))
            return true;
    }
    return wort.endsWith(u"er") && Textnormalisierung::istOrdnungszahlStamm(wort.chopped(2));
}

// Where the spoken word of match `t` begins: after the blanks and the recogniser's mark the match
// begins with.
qsizetype wortAnfang(const QString& text, const Treffer& t)
{
    const QStringView treffer = t.in(text);
    return t.ende() - Zeichenklassen::trimmenAnfang(treffer, [](char32_t c) {
                          return Zeichenklassen::blank(c) || Zeichenklassen::satzzeichen(c);
                      }).size();
}

// Whether the spoken word of match `t` is the noun of a noun group ("ein großes Anführungszeichen",
// "der wichtigste Punkt"). In any letter case the word is as long as `g.wort`.
bool nomen(const Gesprochen& g, const QString& text, const Treffer& t)
{
    const qsizetype anfang = wortAnfang(text, t);
    const QStringView ganz(text);
    return zeichenwortIstNomen(ganz.left(anfang), ganz.mid(anfang, g.wort.size()), ganz.mid(anfang + g.wort.size()));
}

// Whether the spoken word of match `t` is the noun, judged by its neighbours. `mitZeichen`: the
// recogniser wrote a mark right before it, so it ends a sentence and cannot follow an article.
bool bleibtWort(Art art, const QString& text, const Treffer& t, bool mitZeichen)
{
    const QString wortDavor = letztesWort(QStringView(text).left(t.anfang()));
    const QString davor = mitZeichen ? QString() : normalform(wortDavor);
    const QStringList danach = ersteWoerter(QStringView(text).mid(t.ende()), 1);
    const QString naechstes = danach.isEmpty() ? QString() : danach.first();
    switch (art) {
    case Art::komma:
        return kommaBleibtWort(mitZeichen ? QStringView() : QStringView(wortDavor), QStringView(text).mid(t.ende()));
    case Art::semikolon:
    case Art::strich:
        return kommaAlsWortVorgaenger().contains(davor) || zeichenAlsWortVorgaenger().contains(davor);
    case Art::punkt: {
        // A day said as an ordinal ends the sentence before a new one: "am 8. Punkt wir sehen uns".
        const QStringView rest = QStringView(text).mid(t.ende());
        if (tagVorNeuemSatz(QStringView(text).left(wortAnfang(text, t)), rest))
            return false;
        // "Punkt zwölf", "Punkt 3 der Liste", "zwei Punkt null", "der 4. Punkt", "4ter Punkt". After
        // a number a word that is no number ends the sentence there: "um drei Punkt bis dann".
        const bool ordnungszahl = (mitZeichen && text[t.anfang()] == u'.' &&
                                   Zeichenklassen::zahlzeichen(Zeichenklassen::letzterSkalar(wortDavor))) ||
                                  istZiffernOrdnungszahl(wortDavor);
        const bool nachZahl = istZahlwortOderZahl(wortDavor) && (ordnungszahl || normalform(naechstes).isEmpty());
        // Where the recogniser writes nouns with a capital, an adjective's word written like one is
        // the noun ("meinem Gewissen Punkt"), unless a sentence starts with it ("Erster Punkt").
        const auto nomenDavor = [&] {
            return wieNomenGeschrieben(wortDavor) &&
                   Zeichenklassen::istGross(QStringView(text).mid(wortAnfang(text, t), 1)) &&
                   !satzanfangNach(QStringView(text).left(t.anfang() - wortDavor.size()));
        };
        const auto partikel = [&] { return partikelVorNeuemSatz(QStringView(text).left(t.anfang()), rest); };
        return (punktAlsWortVorgaenger().contains(davor) && !partikel()) || (punktAdjektiv(davor) && !nomenDavor()) ||
               nachZahl || istZahlwortOderZahl(naechstes) || normalform(naechstes) == u"uhr";
    }
    case Art::klammerAuf:
    case Art::klammerZu:
    case Art::anfuehrung:
        return zeichenAlsWortVorgaenger().contains(davor);
    }
    return false;
}

// `zahlpunkte` receives the places in the result of the full stops written right after a number
// character.
QString ersetzen(const Gesprochen& g, const QString& text, QList<qsizetype>& zahlpunkte)
{
    int offen = 0;
    // The run of spoken full stops that became marks one right after the other: where its last
    // ends, how many it holds, and whether it writes any (not after a "?" or "!").
    qsizetype punktEnde = -1;
    int punkteInFolge = 0;
    bool folgeSchreibt = false;
    // How far the result has moved against `text` before the current match.
    qsizetype verschiebung = 0;
    const auto ersatzFuer = [&](const Treffer& t) -> QString {
        const QString ganz = t.in(text).toString();
        const bool mitZeichen = t.gruppen() >= 1 && g.art != Art::anfuehrung && t.bereich(1).laenge > 0;
        if (nomen(g, text, t) || bleibtWort(g.art, text, t, mitZeichen))
            return ganz;
        const bool amAnfang = t.anfang() == 0;
        switch (g.art) {
        case Art::komma:
            return u","_s;
        case Art::semikolon:
            return u";"_s;
        case Art::punkt: {
            // After the recogniser's own "?" or "!" the spoken full stop adds nothing. Right after
            // another one that became the mark it adds nothing either ("ich komme Punkt Punkt"),
            // but the third makes the ellipsis ("ich weiß nicht Punkt Punkt Punkt").
            const QStringView davor = QStringView(text).left(t.anfang());
            const bool inFolge = t.anfang() == punktEnde;
            punktEnde = t.ende();
            punkteInFolge = inFolge ? punkteInFolge + 1 : 1;
            if (!inFolge) {
                const QStringView vorher = Grapheme::letztes(davor);
                folgeSchreibt = vorher != u"?" && vorher != u"!";
            }
            if (!folgeSchreibt)
                return QString();
            if (punkteInFolge == 1) {
                if (Zeichenklassen::zahlzeichen(Zeichenklassen::letzterSkalar(davor)))
                    zahlpunkte.append(t.anfang() + verschiebung);
                return u"."_s;
            }
            return punkteInFolge == 3 ? u".."_s : QString();
        }
        case Art::strich:
            return u" –"_s;
        case Art::klammerAuf:
            return amAnfang ? u"("_s : u" ("_s;
        case Art::klammerZu:
            return u")"_s;
        case Art::anfuehrung: {
            const QString variante = Schreibung::klein(t.in(text, 1));
            const bool oeffnen = variante.isEmpty() ? offen == 0 : (variante == u"auf" || variante == u"unten");
            offen = oeffnen ? 1 : 0;
            if (oeffnen)
                return amAnfang ? u"„"_s : u" „"_s;
            return QString(u"“"_s + t.in(text, 2).toString());
        }
        }
        return ganz;
    };
    return g.muster.ersetzenMit(text, [&](const Treffer& t) {
        const QString ersatz = ersatzFuer(t);
        verschiebung += ersatz.size() - t.bereich().laenge;
        return ersatz;
    });
}

// "Komma" between two numbers in digits is their decimal comma: "3 Komma 5" -> "3,5". Said in
// words the number stays words ("drei Komma fünf"). Not where numbers are listed ("3 Komma 5 Komma
// 7", "3 Komma 5 und 7") or a postcode follows a house number (`kommaBleibtWort`).
QString dezimalkommas(const QString& text)
{
    static const Muster dezimal(
        u"(?i)(?<![\\p{L}\\p{N}.,])(\\d++)[ \\t]++komma[ \\t]++(\\d++)(?![\\p{L}\\p{N}]|[.,]\\d)"_s);
    const auto ziffern = [](QStringView wort) { return Zeichenklassen::alle(wort, Zeichenklassen::zahlzeichen); };
    return dezimal.ersetzenMit(text, [&](const Treffer& t) {
        const QStringView ganz(text);
        const QStringList davor = normalformen(letzteWoerter(ganz.left(t.anfang()), 2));
        const QStringList danach = normalformen(ersteWoerter(ganz.mid(t.ende()), 4));
        static const QSet<QString> reihe{u"komma"_s, u"und"_s, u"oder"_s, u"bis"_s};
        // "zwischen 3 Komma 5 und 4 Komma 5": a second decimal after "und", "oder", "bis" lists nothing.
        const bool zweitesDezimal = danach.size() == 4 && danach[2] == u"komma" && ziffern(danach[3]);
        const bool aufzaehlung = (davor.size() == 2 && ziffern(davor[0]) && davor[1] == u"komma") ||
                                 (danach.size() >= 2 && reihe.contains(danach[0]) && ziffern(danach[1]) &&
                                  (danach[0] == u"komma" || !zweitesDezimal));
        if (aufzaehlung || !kommaBleibtWort(t.in(text, 1), ganz.mid(t.bereich(2).anfang)))
            return t.in(text).toString();
        return QString(t.in(text, 1) + u',' + t.in(text, 2));
    });
}

} // namespace

MitZahlpunkten alleGesprochenenZeichenMitZahlpunkten(const QString& text, const QString& sprache)
{
    MitZahlpunkten ergebnis{gesprocheneSatzzeichen(text), {}};
    if (Sprachprofil::basisSprache(sprache) != u"de")
        return ergebnis;
    QString gefaltet = Schreibung::falten(ergebnis.text);
    if (gefaltet.contains(u"komma")) {
        ergebnis.text = dezimalkommas(ergebnis.text);
        gefaltet = Schreibung::falten(ergebnis.text);
    }
    for (const Gesprochen& g : gesprochene()) {
        if (!g.muster.gueltig() || !gefaltet.contains(g.wort))
            continue;
        QList<qsizetype> zahlpunkte;
        const QString neu = ersetzen(g, ergebnis.text, zahlpunkte);
        if (neu != ergebnis.text) {
            ergebnis.text = neu;
            ergebnis.zahlpunkte = zahlpunkte;
            gefaltet = Schreibung::falten(ergebnis.text);
        }
    }
    return ergebnis;
}

QString alleGesprochenenZeichen(const QString& text, const QString& sprache)
{
    return alleGesprochenenZeichenMitZahlpunkten(text, sprache).text;
}

} // namespace PoliturNachbereitung
