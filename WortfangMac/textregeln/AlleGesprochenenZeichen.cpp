#include "textregeln/AlleGesprochenenZeichen.h"

#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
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
        {Art::punkt, u"punkt"_s, Muster(nachWort(u"punkt"_s, u".,;:!?"_s))},
    };
    return liste;
}

// Whether an adjective before "Punkt" shows the noun: "wichtiger", "springende", "nächsten". Only an
// inflected one: "gut Punkt", "offen Punkt" end a sentence.
bool punktAdjektiv(const QString& wort)
{
    for (const QStringView endung : {u"e", u"er", u"en", u"es", u"em"}) {
        if (wort.endsWith(endung) && punktAdjektive().contains(wort.chopped(endung.size())))
            return true;
    }
    return false;
}

// Whether the spoken word of match `t` is the noun of a noun group ("ein großes Anführungszeichen",
// "der wichtigste Punkt"). The word follows the blanks and the recogniser's mark the match begins
// with; in any letter case it is as long as `g.wort`.
bool nomen(const Gesprochen& g, const QString& text, const Treffer& t)
{
    const QStringView treffer = t.in(text);
    const qsizetype davor = treffer.size() - Zeichenklassen::trimmenAnfang(treffer, [](char32_t c) {
                                                 return Zeichenklassen::blank(c) || Zeichenklassen::satzzeichen(c);
                                             }).size();
    const qsizetype anfang = t.anfang() + davor;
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
        return kommaIstNomen(davor, QStringView(text).mid(t.ende())) ||
               (!mitZeichen && istZahlwortOderZahl(wortDavor) && istZahlwortOderZahl(naechstes));
    case Art::semikolon:
    case Art::strich:
        return kommaAlsWortVorgaenger().contains(davor) || zeichenAlsWortVorgaenger().contains(davor);
    case Art::punkt: {
        // "Punkt zwölf", "Punkt 3 der Liste", "zwei Punkt null", "der 4. Punkt". After a number a
        // word that is no number ends the sentence there: "um drei Punkt bis dann".
        const bool ordnungszahl = mitZeichen && text[t.anfang()] == u'.' &&
                                  Zeichenklassen::zahlzeichen(Zeichenklassen::letzterSkalar(wortDavor));
        const bool nachZahl = istZahlwortOderZahl(wortDavor) && (ordnungszahl || normalform(naechstes).isEmpty());
        return punktAlsWortVorgaenger().contains(davor) || punktAdjektiv(davor) || nachZahl ||
               istZahlwortOderZahl(naechstes) || normalform(naechstes) == u"uhr";
    }
    case Art::klammerAuf:
    case Art::klammerZu:
    case Art::anfuehrung:
        return zeichenAlsWortVorgaenger().contains(davor);
    }
    return false;
}

QString ersetzen(const Gesprochen& g, const QString& text)
{
    int offen = 0;
    // Where the last spoken full stop that became a mark ends.
    qsizetype punktEnde = -1;
    return g.muster.ersetzenMit(text, [&](const Treffer& t) {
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
            // After the recogniser's own "?" or "!" the spoken full stop adds nothing, nor right
            // after another one that became the mark ("ich komme Punkt Punkt").
            const QStringView vorher = Grapheme::letztes(QStringView(text).left(t.anfang()));
            const bool nachPunkt = t.anfang() == punktEnde;
            punktEnde = t.ende();
            return vorher == u"?" || vorher == u"!" || nachPunkt ? QString() : u"."_s;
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
    });
}

} // namespace

QString alleGesprochenenZeichen(const QString& text, const QString& sprache)
{
    QString ergebnis = gesprocheneSatzzeichen(text);
    if (Sprachprofil::basisSprache(sprache) != u"de")
        return ergebnis;
    QString gefaltet = Schreibung::falten(ergebnis);
    for (const Gesprochen& g : gesprochene()) {
        if (!g.muster.gueltig() || !gefaltet.contains(g.wort))
            continue;
        const QString neu = ersetzen(g, ergebnis);
        if (neu != ergebnis) {
            ergebnis = neu;
            gefaltet = Schreibung::falten(ergebnis);
        }
    }
    return ergebnis;
}

} // namespace PoliturNachbereitung
