#include "textregeln/MiniPolitur.h"

#include "textregeln/AlleGesprochenenZeichen.h"
#include "textregeln/Anredeformeln.h"
#include "textregeln/FormRegel.h"
#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QHash<QString, QString>& gesprocheneSchlusszeichen()
{
    static const QHash<QString, QString> tabelle{{u"fragezeichen"_s, u"?"_s},     {u"punkt"_s, u"."_s},
                                                 {u"ausrufezeichen"_s, u"!"_s},   {u"question mark"_s, u"?"_s},
                                                 {u"period"_s, u"."_s},           {u"full stop"_s, u"."_s},
                                                 {u"exclamation mark"_s, u"!"_s}, {u"exclamation point"_s, u"!"_s}};
    return tabelle;
}

namespace {

bool einzeln(QStringView zeichen, QStringView menge)
{
    return zeichen.size() == 1 && menge.contains(zeichen[0]);
}

// Closing quotation marks and brackets, skipped when looking back for a segment's last mark. The
// German closing marks “ and ‘ are among them: „ja.“ already ends with its full stop.
bool istSchliessend(QStringView z)
{
    return einzeln(z, u"\"'\u201D\u2019\u00BB\u203A)]}\u300D\u300F\u3011\u300B\u3009\u201C\u2018");
}

bool istSegmentzeichen(QStringView z)
{
    return einzeln(z, u".!?\u2026:,;\u3002\uFF01\uFF1F\uFF1A\uFF0C\uFF1B\u3001");
}

bool istSatzende(QStringView z)
{
    return einzeln(z, u".!?\u2026\u3002\uFF01\uFF1F");
}

bool istTrennzeichen(QStringView z)
{
    return einzeln(z, u"?!\uFF1F\uFF01");
}

bool istOeffnend(QStringView z)
{
    return einzeln(z, u"\"\u201E\u00AB\u201C\u201A(-");
}

// The mark a segment without one gets, or none when it has one already or holds nothing but
// whitespace and closing marks.
bool brauchtZeichen(const QString& text)
{
    const Graphemfolge z(text);
    for (qsizetype i = z.size() - 1; i >= 0; --i) {
        if (istLeerraumZeichen(z[i]) || istSchliessend(z[i]))
            continue;
        return !istSegmentzeichen(z[i]);
    }
    return false;
}

} // namespace

bool punktImWort(const Graphemfolge& zeichen, qsizetype i)
{
    // A full stop with a letter right after it belongs to a name ("win.ini", "info@example.com").
    return FormRegel::istAbkuerzungspunkt(zeichen, i) || (i + 1 < zeichen.size() && istBuchstabe(zeichen[i + 1]));
}

namespace {

// The mark of the second of two spoken end marks the text ends with: the same said twice ("ein
// anderer Punkt Punkt", "das Fragezeichen Fragezeichen.") or one followed by a spoken full stop
// ("ein Fragezeichen Punkt"). The speaker named the noun, then said the mark. Empty for a single
// one: a mark the recogniser wrote after it ("ein Punkt.") is no second word.
QString zweitesGesagtesEndzeichen(const QString& text)
{
    const QStringList woerter = normalformen(letzteWoerter(text, 4));
    const auto endzeichenAm = [&](qsizetype ende, qsizetype laenge) {
        return ende >= laenge ? gesprocheneSchlusszeichen().constFind(woerter.mid(ende - laenge, laenge).join(u' '))
                              : gesprocheneSchlusszeichen().constEnd();
    };
    for (const qsizetype laenge : {2, 1}) {
        const auto zweites = endzeichenAm(woerter.size(), laenge);
        if (zweites == gesprocheneSchlusszeichen().constEnd())
            continue;
        for (const qsizetype laengeDavor : {2, 1}) {
            const auto erstes = endzeichenAm(woerter.size() - laenge, laengeDavor);
            if (erstes != gesprocheneSchlusszeichen().constEnd() &&
                (erstes.key() == zweites.key() || zweites.value() == u"."))
                return zweites.value();
        }
    }
    return QString();
}

// `zweitesGesagtes`: the mark of the second of two spoken end marks the segment as dictated ended
// with, which an earlier step has written after the first. `listenpunkt`: the segment is a line of a
// list and gets no mark that was not said.
QString formatieren(const QString& text, const QString& sprache, const QString& zweitesGesagtes, bool listenpunkt)
{
    const QList<Bereich> stuecke = leerstellenStuecke(text);
    QStringList woerter = stueckeVon(text, stuecke);
    if (woerter.isEmpty())
        return text;
    const Sprachprofil profil(sprache);

    QString endzeichen;
    for (const qsizetype laenge : {2, 1}) {
        if (laenge >= woerter.size())
            continue;
        const QStringList letzte = woerter.mid(woerter.size() - laenge);
        const auto it = gesprocheneSchlusszeichen().constFind(normalformen(letzte).join(u' '));
        if (it == gesprocheneSchlusszeichen().constEnd())
            continue;
        // "das ist ein guter Punkt": the noun ends the sentence, it is no mark. A mark word that
        // still stands with a mark after it is the noun only when the speaker said that mark after
        // it ("ein anderer Punkt Punkt", "ein Fragezeichen Punkt"); after a single one the mark is
        // the recogniser's own ("ich lade dich ein Punkt.").
        const bool nochmal =
            !zweitesGesagtes.isEmpty() && PoliturNachbereitung::endzeichen(letzte.last()) == zweitesGesagtes;
        if (zeichenwortIstNomen(QStringView(text).left(stuecke[woerter.size() - laenge].anfang), letzte.join(u' '), {},
                                nochmal))
            break;
        endzeichen = it.value();
        woerter.resize(woerter.size() - laenge);
        break;
    }

    const QSet<QString>& laute = Textnormalisierung::fuellwortMenge(sprache);
    for (int i = 0; i < 3 && woerter.size() >= 2 && laute.contains(normalform(woerter.first())); ++i)
        woerter.removeFirst();

    QString ergebnis = woerter.join(u' ');
    const QStringView erstes = Grapheme::erstes(ergebnis);
    if (istBuchstabe(erstes))
        ergebnis = Schreibung::titelZeichen(erstes, profil.locale()) + QStringView(ergebnis).mid(erstes.size());

    if (!endzeichen.isEmpty())
        return ergebnis + profil.satzzeichenAngleichen(endzeichen);
    if (listenpunkt || !brauchtZeichen(ergebnis))
        return ergebnis;
    const bool frage = woerter.size() <= 8 && Textnormalisierung::istFrage(Textnormalisierung::woerter(text), sprache);
    return ergebnis + profil.satzzeichenAngleichen(frage ? u"?"_s : u"."_s);
}

} // namespace

QString segmentFormatieren(const QString& text, const QString& sprache)
{
    return formatieren(text, sprache, QString(), false);
}

QString segmenteZusammenfuegen(const QList<Segment>& segmente, const QString& sprache)
{
    const Sprachprofil profil(sprache);
    QString ergebnis;
    for (qsizetype i = 0; i < segmente.size(); ++i) {
        const Segment& segment = segmente[i];
        QString trennzeichen;
        qsizetype umbrueche = 0;
        for (const QChar c : segment.abschluss) {
            if (istTrennzeichen(QStringView(&c, 1)))
                trennzeichen = c;
            else if (c == u'\n')
                ++umbrueche;
        }
        QString text = segment.text;
        if (!trennzeichen.isEmpty()) {
            for (int n = 0; n < 3 && istSatzende(Grapheme::letztes(text)); ++n)
                text.chop(Grapheme::letztes(text).size());
            text += profil.satzzeichenAngleichen(trennzeichen);
        }
        ergebnis += text;
        if (i + 1 < segmente.size())
            ergebnis += umbrueche > 0 ? QString(umbrueche, u'\n') : u" "_s;
    }
    return ergebnis;
}

namespace {

// A "?" or "!" with a letter or digit right after it is inside a word: an address's query
// ("hilfe?seite=2"), a code word ("abc?def", "hallo!123"). The full-width marks are left out:
// Chinese and Japanese write the next sentence without a blank.
bool zeichenImWort(const Graphemfolge& zeichen, qsizetype i)
{
    if (zeichen[i] != u"?" && zeichen[i] != u"!")
        return false;
    return i + 1 < zeichen.size() && (istBuchstabe(zeichen[i + 1]) || istZahlzeichen(zeichen[i + 1]));
}

// Where a capital is due besides after ". ! ? …".
struct Grossregel {
    bool nachZahl;    // a full stop right after a number character ends a sentence ("am 3. mai")
    bool nachUmbruch; // a line break starts a sentence
    bool amAnfang;    // the text's first letter
};

// What a due capital passes over on its way to the next letter.
bool vorSatzanfang(QStringView zeichen)
{
    return zeichen == u" " || zeichen == u"\t" || istOeffnend(zeichen);
}

QString grossNachSatzende(const QString& text, const QString& sprache, Grossregel regel)
{
    const QByteArray locale = Sprachprofil(sprache).locale();
    const Graphemfolge z(text);
    QString ergebnis;
    ergebnis.reserve(text.size());
    bool grossFaellig = regel.amAnfang;
    for (qsizetype i = 0; i < z.size(); ++i) {
        const QStringView zeichen = z[i];
        if (istBuchstabe(zeichen)) {
            if (grossFaellig)
                ergebnis += Schreibung::titelZeichen(zeichen, locale);
            else
                ergebnis += zeichen;
            grossFaellig = false;
            continue;
        }
        ergebnis += zeichen;
        if (istSatzende(zeichen))
            grossFaellig =
                !(zeichen == u"." && (punktImWort(z, i) || (!regel.nachZahl && i > 0 && istZahlzeichen(z[i - 1])))) &&
                !zeichenImWort(z, i);
        else if (istZeilenumbruchZeichen(zeichen))
            grossFaellig = grossFaellig || regel.nachUmbruch;
        else if (vorSatzanfang(zeichen))
            continue;
        else
            grossFaellig = false;
    }
    return ergebnis;
}

// The first letter after each full stop at `stellen` (ascending) capitalised, past blanks and
// opening marks; a digit or any other character first leaves it.
QString grossNachStellen(const QString& text, const QList<qsizetype>& stellen, const QString& sprache)
{
    if (stellen.isEmpty())
        return text;
    const QByteArray locale = Sprachprofil(sprache).locale();
    QString ergebnis = text;
    // From the last, so that a capital of another length leaves the earlier places valid.
    for (auto it = stellen.crbegin(); it != stellen.crend(); ++it) {
        qsizetype i = *it + 1;
        while (i < ergebnis.size()) {
            const QStringView zeichen = Grapheme::erstes(QStringView(ergebnis).mid(i));
            if (vorSatzanfang(zeichen)) {
                i += zeichen.size();
                continue;
            }
            if (istBuchstabe(zeichen))
                ergebnis.replace(i, zeichen.size(), Schreibung::titelZeichen(zeichen, locale));
            break;
        }
    }
    return ergebnis;
}

} // namespace

QString schlussSchritt(const QString& text, const QString& sprache)
{
    return grossNachSatzende(text, sprache, {true, true, true});
}

QString satzanfaengeGross(const QString& text, const QString& sprache)
{
    return grossNachSatzende(text, sprache, {false, false, false});
}

QString anfangNachAnrede(const QString& text, const QString& ersterWort)
{
    const QStringView erstes = Grapheme::erstes(ersterWort);
    if (erstes.isEmpty() || !istBuchstabe(erstes) || !Zeichenklassen::istKlein(erstes) || text.isEmpty())
        return text;
    const QStringView anfang = Grapheme::erstes(text);
    if (!istBuchstabe(anfang))
        return text;
    return Schreibung::klein(anfang) + QStringView(text).mid(anfang.size());
}

namespace {

QString regelPolitur(const QString& text, const QString& sprache, bool listenpunkt)
{
    // A full stop after a number ends no sentence in text as written ("am 8. mai"), but one spoken
    // there does: its next word is capitalised before the marks are out of sight.
    const MitZahlpunkten zeichen = alleGesprochenenZeichenMitZahlpunkten(text, sprache);
    const QString mitSatzanfaengen = grossNachStellen(zeichen.text, zeichen.zahlpunkte, sprache);
    // Inside a segment a line starts a sentence too: spoken line breaks stay in one segment when
    // the dictation has more of them than segments are made.
    return grossNachSatzende(formatieren(mitSatzanfaengen, sprache, zweitesGesagtesEndzeichen(text), listenpunkt),
                             sprache, {false, true, true});
}

} // namespace

QString segmentRegelPolitur(const QString& text, const QString& sprache)
{
    return regelPolitur(text, sprache, false);
}

QString miniPoliturSaetze(const QString& text, const QString& sprache)
{
    QList<Segment> liste = segmente(text);
    // The lines after one that ends with a colon are a list up to a blank line: they get no full
    // stop of their own ("Einkaufsliste Doppelpunkt neue Zeile Milch neue Zeile Eier" ->
    // "Einkaufsliste:\nMilch\nEier").
    bool listenpunkt = false;
    for (Segment& segment : liste) {
        segment.text = regelPolitur(segment.text, sprache, listenpunkt);
        const qsizetype umbrueche = segment.abschluss.count(u'\n');
        listenpunkt = listenpunkt ? umbrueche == 1 : (umbrueche > 0 && segment.text.endsWith(u':'));
    }
    return segmenteZusammenfuegen(liste, sprache);
}

QString miniPolitur(const QString& text, const QString& sprache)
{
    QStringList woerter = woerterZerlegen(text);
    if (woerter.isEmpty())
        return miniPoliturSaetze(text, sprache);

    std::optional<QString> anrede;
    QString ersterWort; // the body's first word as it counts for its capital
    if (const std::optional<Anredezeile> zeile = regelAnwenden(woerter); zeile && zeile->woerter < woerter.size()) {
        anrede = zeile->text;
        bool nachZeichen = !endzeichen(woerter[zeile->woerter - 1]).isEmpty();
        woerter = woerter.mid(zeile->woerter);
        // The comma after the salutation is the layout's own: a spoken mark or line break goes
        // ("Hallo Anna Komma", "Hallo Anna Ausrufezeichen", "Liebe Anna neue Zeile").
        const qsizetype gesprochen = gesprochenesAnredeende(normalformen(woerter.mid(0, 2)), 0);
        if (gesprochen > 0 && gesprochen < woerter.size()) {
            woerter.remove(0, gesprochen);
            nachZeichen = true;
        }
        // In a letter the body goes on in lower case after the salutation's comma. A capital that
        // only a mark after the salutation asked for goes too, on words that are never nouns
        // ("Hallo Anna! Ich komme"); "Sie" keeps its capital.
        ersterWort = woerter.first();
        const QString erstesNorm = normalform(ersterWort);
        if (nachZeichen && erstesNorm != u"sie" && satzanfangWoerter().contains(erstesNorm))
            ersterWort = Schreibung::klein(ersterWort);
    }

    QString schlussblock;
    if (const Dankesformel gruss = dankesformel(woerter); gruss.formel && gruss.erster >= 1) {
        schlussblock = *gruss.formel;
        if (!gruss.name.isEmpty())
            schlussblock += u'\n' + gruss.name;
        woerter.resize(gruss.erster);
    }

    QString rumpf = schlussSchritt(miniPoliturSaetze(woerter.join(u' '), sprache), sprache);
    if (anrede)
        rumpf = anfangNachAnrede(rumpf, ersterWort);

    QString ergebnis = anrede ? *anrede + u",\n\n"_s + rumpf : rumpf;
    if (!schlussblock.isEmpty())
        ergebnis += u"\n\n"_s + schlussblock;
    return ergebnis;
}

} // namespace PoliturNachbereitung
