#include "textregeln/Anredeformeln.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"
#include "textregeln/Zoegerlaute.h"

using namespace Qt::StringLiterals;

// Recognising the salutation at the start of a dictation: the opener of the table, then titles,
// a name or a group, and further addressees.
namespace PoliturNachbereitung {

namespace {

// How far a name's neighbours are looked at for "als"; a comparison is short ("lieber Kies in der
// Tasche als Sand im Getriebe").
constexpr qsizetype vergleichsfenster = 8;
// Several addressees are joined at most this often ("Liebe Frau Meier, lieber Herr Klein").
constexpr int weitereAdressaten = 4;

// A title keeps the full stop it was dictated with: "Dr." stays "Dr.", "Dr" stays "Dr".
QString titel(const QString& wort, const QString& norm)
{
    return grossAnfang(norm) + (endzeichen(wort).startsWith(u'.') ? u"."_s : QString());
}

// A name begins with a capital letter, after any opening mark ("„Anna").
bool kannNameSein(const QString& wort)
{
    const QStringView buchstaben =
        Zeichenklassen::trimmenAnfang(wort, [](char32_t c) { return !Zeichenklassen::buchstabe(c); });
    return !buchstaben.isEmpty() && Zeichenklassen::grossbuchstabe(Zeichenklassen::ersterSkalar(buchstaben));
}

// A name as the salutation writes it: with its capital, also where the recogniser wrote it in lower
// or upper case ("anna", "ANNA" -> "Anna"). Joined by a hyphen, every part keeps the capitals it
// was recognised with ("IT-Team", "Anna-Lena", "Müller-Lüdenscheidt"); its compared form would
// give "It-team".
QString nameSchreiben(const QString& wort, const QString& norm)
{
    if (!norm.contains(u'-'))
        return grossAnfang(norm);
    return grossAnfang(Zeichenklassen::trimmen(wort, Zeichenklassen::satzzeichen).toString());
}

QString kleinerAnfang(const QString& text)
{
    const QStringView erstes = Grapheme::erstes(text);
    return Schreibung::klein(erstes) + QStringView(text).mid(erstes.size());
}

// The words of a dictation as the salutation rules read them.
struct Woerter {
    const QStringList& roh;
    QStringList norm;

    qsizetype anzahl() const { return norm.size(); }
    // A comma after word `i - 1`: written to it or spoken as the next word.
    bool kommaVor(qsizetype i) const
    {
        return (i > 0 && endzeichen(roh[i - 1]).startsWith(u',')) || (i < anzahl() && norm[i] == u"komma");
    }
    // Whether the word `i - 1` plainly ends the salutation: the text ends, a mark other than a comma
    // follows it, or the body plainly begins ("hallo anna ich komme", "liebe anna neue zeile").
    bool endetAnrede(qsizetype i) const
    {
        if (i >= anzahl())
            return true;
        const QStringView zeichen = endzeichen(roh[i - 1]);
        if (!zeichen.isEmpty() && !zeichen.startsWith(u','))
            return true;
        // "hallo anna und danke für …": the body may open with "und".
        const qsizetype rumpf = norm[i] == u"und" ? i + 1 : i;
        return (norm[i] != u"komma" && gesprochenesAnredeende(norm, i) > 0) ||
               (rumpf < anzahl() && rumpfAnfaenge().contains(norm[rumpf]));
    }
    // "lieber Regen als gar kein Wetter", "Lieber Kies in der Tasche, als Sand im Getriebe": an "als"
    // before the sentence or the phrase ends makes a comparison of "lieber …". A comma that no "als"
    // follows ends the search: "Lieber Tom, gestern war ich als Gast …" greets Tom.
    bool vergleichAb(qsizetype i) const
    {
        const auto alsNach = [this](qsizetype k) { return k < anzahl() && norm[k] == u"als"; };
        if (i > 0 && endzeichen(roh[i - 1]).startsWith(u','))
            return alsNach(i);
        for (qsizetype k = i; k < anzahl() && k < i + vergleichsfenster; ++k) {
            const QString& w = norm[k];
            if (w == u"als")
                return true;
            if (w == u"komma")
                return alsNach(k + 1);
            if (gesprochenesAnredeende(norm, k) > 0)
                return false;
            const QStringView zeichen = endzeichen(roh[k]);
            if (zeichen.startsWith(u','))
                return alsNach(k + 1);
            if (!zeichen.isEmpty())
                return false;
        }
        return false;
    }
};

const Anredeformel* formelAb(const QStringList& norm, qsizetype start)
{
    for (const Anredeformel& zeile : anredeFormeln()) {
        if (start + zeile.woerter.size() <= norm.size() &&
            std::equal(zeile.woerter.cbegin(), zeile.woerter.cend(), norm.cbegin() + start))
            return &zeile;
    }
    return nullptr;
}

// "Liebe", "Lieber" and "Liebes" are adjectives as well: "lieber spät als nie", "Liebe Grüße".
bool istBeiwort(const Anredeformel& formel)
{
    return formel.woerter.size() == 1 &&
           (formel.woerter[0] == u"liebe" || formel.woerter[0] == u"lieber" || formel.woerter[0] == u"liebes");
}

bool istGrusswort(const QString& wort)
{
    return wort == u"grüße" || wort == u"grüsse" || wort == u"gruß" || wort == u"grüßen";
}

// Whether the word at `i` is the name after the title chain that ends before it. After a particle it
// is the surname, whatever else it could be ("von der Heide"), and so it is right after a title of
// one person, where many a surname is also a word that begins a sentence ("Herr Kurz", "Frau
// Gerne", "Herr Noch"): only a pronoun, an article or "und" is none, and nothing is after a mark
// written to the title ("Herr, ich …"). After "Damen", "Herren" or nothing, a word that begins the
// body ends the salutation.
bool nameNachKette(const Woerter& w, qsizetype i, bool partikelZuletzt)
{
    static const QSet<QString> keinName{u"ich"_s, u"du"_s,  u"wir"_s,  u"ihr"_s,   u"sie"_s,   u"er"_s,
                                        u"es"_s,  u"man"_s, u"das"_s,  u"die"_s,   u"der"_s,   u"den"_s,
                                        u"dem"_s, u"ein"_s, u"eine"_s, u"einen"_s, u"einem"_s, u"und"_s};
    const QString& x = w.norm[i];
    if (partikelZuletzt || !satzanfangWoerter().contains(x))
        return true;
    if (i == 0 || !personenTitel().contains(w.norm[i - 1]) || keinName.contains(x))
        return false;
    // "Dr." keeps the full stop of its abbreviation.
    const QStringView zeichen = endzeichen(w.roh[i - 1]);
    return zeichen.isEmpty() || (zeichen == u"." && (w.norm[i - 1] == u"dr" || w.norm[i - 1] == u"prof"));
}

// Titles and particles from `i`, then the name: the text to append (with its leading blank) and
// the index after it. Four titles at most, but a chain that ends in particles runs on to the
// surname: "von der Heide" is not cut after "von".
std::pair<QString, qsizetype> titelkette(const Woerter& w, qsizetype i)
{
    QString text;
    qsizetype kette = 0;
    bool partikelZuletzt = false;
    auto anfuegen = [&text](const QString& wort) {
        if (!wort.isEmpty())
            text += u' ' + wort;
    };
    for (; i < w.anzahl(); ++i, ++kette) {
        const QString& x = w.norm[i];
        const bool partikel = namensPartikel().contains(x);
        const bool artikel = partikelZuletzt && partikelArtikel().contains(x);
        if (kette >= 4 && !(partikelZuletzt && kette < 6 && (partikel || artikel)))
            break;
        if (anredeTitel().contains(x) && kette < 4) {
            anfuegen(titel(w.roh[i], x));
            partikelZuletzt = false;
        } else if (partikel || artikel) {
            anfuegen(x);
            partikelZuletzt = partikel || partikelZuletzt;
        } else {
            break;
        }
    }
    if (i == w.anzahl() || !nameNachKette(w, i, partikelZuletzt))
        return {text, i};
    anfuegen(nameSchreiben(w.roh[i], w.norm[i]));
    return {text, i + 1};
}

std::optional<Anredezeile> anredeAb(const Woerter& w, qsizetype start, int tiefe);

// A salutation from `start` that greets someone: the opener alone ("hallo ich …") is not enough.
std::optional<Anredezeile> anredeMitAdressat(const Woerter& w, qsizetype start, int tiefe)
{
    const Anredeformel* formel = formelAb(w.norm, start);
    const std::optional<Anredezeile> anrede = formel ? anredeAb(w, start, tiefe) : std::nullopt;
    if (!anrede || anrede->woerter <= start + formel->woerter.size())
        return std::nullopt;
    return anrede;
}

// Another addressee after the one that ends before `i`, as text to append and the index after it:
// "und" with a name, a title or another salutation ("Liebe Kolleginnen und Kollegen", "Lieber Tom
// und liebe Anna"), or another salutation, after a comma or not ("Liebe Frau Meier, lieber Herr
// Klein").
std::optional<Anredezeile> weitererAdressat(const Woerter& w, qsizetype i, int tiefe)
{
    if (i >= w.anzahl() || tiefe >= weitereAdressaten)
        return std::nullopt;
    if (w.norm[i] == u"und" && i + 1 < w.anzahl()) {
        if (const auto zweite = anredeMitAdressat(w, i + 1, tiefe + 1))
            return Anredezeile{u" und "_s + kleinerAnfang(zweite->text), zweite->woerter};
        const QString& y = w.norm[i + 1];
        QString text;
        qsizetype ende = i + 2;
        if (anredeTitel().contains(y)) {
            std::tie(text, ende) = titelkette(w, i + 1);
        } else if (!y.isEmpty() && !satzanfangWoerter().contains(y) && !istGrusswort(y) &&
                   (w.endetAnrede(ende) || anredeRollen().contains(y) || (w.kommaVor(ende) && !w.vergleichAb(ende)))) {
            text = u' ' + nameSchreiben(w.roh[i + 1], y);
        } else {
            return std::nullopt;
        }
        const auto weiter = weitererAdressat(w, ende, tiefe + 1);
        return Anredezeile{u" und"_s + text + (weiter ? weiter->text : QString()), weiter ? weiter->woerter : ende};
    }
    // After a comma, or straight on: "Liebe Frau Meier lieber Herr Klein".
    const qsizetype j = w.norm[i] == u"komma" ? i + 1 : i;
    if (const auto zweite = anredeMitAdressat(w, j, tiefe + 1))
        return Anredezeile{u", "_s + kleinerAnfang(zweite->text), zweite->woerter};
    return std::nullopt;
}

// Whether the word at `i`, after a one-word or adjective opener, is greeted as a name. A recogniser
// often writes names in lower case, so the capital is not needed where the words around show the
// salutation ("hallo anna ich komme", "liebe anna komma") or for a role ("liebe kollegen"). "Liebe" and "Lieber" greet
// no closing
// ("Liebe Grüße") and no comparison ("lieber Regen als gar kein Wetter"). `weitere`: another
// addressee follows the word.
bool istName(const Woerter& w, qsizetype i, const Anredeformel& formel, bool weitere)
{
    // Words a greeting is often followed by that name nobody: "hallo nochmal, ich wollte …".
    static const QSet<QString> keinName{u"nochmal"_s, u"nochmals"_s, u"erstmal"_s, u"allerseits"_s,
                                        u"auch"_s,    u"zurück"_s,   u"wieder"_s};
    const QString& x = w.norm[i];
    if (x.isEmpty())
        return true;
    if (keinName.contains(x))
        return false;
    const bool beiwort = istBeiwort(formel);
    if (beiwort && istGrusswort(x))
        return false;
    if (w.endetAnrede(i + 1))
        return true;
    if (beiwort && w.vergleichAb(i + 1))
        return false;
    if (w.kommaVor(i + 1) || weitere)
        return true;
    return formel.woerter.size() > 1 || kannNameSein(w.roh[i]) || anredeRollen().contains(x);
}

std::optional<Anredezeile> anredeAb(const Woerter& w, qsizetype start, int tiefe)
{
    const Anredeformel* formel = formelAb(w.norm, start);
    if (!formel)
        return std::nullopt;
    QString text = formel->schreibweise;
    qsizetype i = start + formel->woerter.size();
    if (i == w.anzahl())
        return Anredezeile{text, i};

    // The opener names its addressees itself ("Sehr geehrte Damen und Herren"): others may follow.
    if (anredeTitel().contains(formel->woerter.last())) {
        const auto weiter = weitererAdressat(w, i, tiefe);
        return weiter ? Anredezeile{text + weiter->text, weiter->woerter} : Anredezeile{text, i};
    }
    // Another salutation right after the opener: "Guten Morgen, liebe Kollegen".
    const qsizetype j = w.norm[i] == u"komma" ? i + 1 : i;
    if (tiefe < weitereAdressaten && formelAb(w.norm, j)) {
        if (const auto zweite = anredeMitAdressat(w, j, tiefe + 1))
            return Anredezeile{text + u", "_s + kleinerAnfang(zweite->text), zweite->woerter};
    }
    // A spoken mark ends the salutation: "Hallo Komma wie geht's".
    if (gesprochenesAnredeende(w.norm, i) > 0)
        return istBeiwort(*formel) ? std::nullopt : std::optional(Anredezeile{text, i});

    const QString& x = w.norm[i];
    if (anredeTitel().contains(x)) {
        const auto [kette, ende] = titelkette(w, i);
        text += kette;
        i = ende;
    } else if (satzanfangWoerter().contains(x)) {
        // "hallo ich wollte …" greets without a name; "liebe ist das Wichtigste" greets nobody.
        return istBeiwort(*formel) ? std::nullopt : std::optional(Anredezeile{text, i});
    } else if (gruppenAnreden().contains(x)) {
        text += u' ' + x;
        ++i;
    } else {
        // Each addressee looks for the next one once; the chain ends after a few.
        const auto weiter = weitererAdressat(w, i + 1, tiefe);
        if (!istName(w, i, *formel, weiter.has_value()))
            return std::nullopt;
        // A piece of punctuation alone ("hallo – wie geht's") is consumed without leaving a blank.
        if (!x.isEmpty())
            text += u' ' + nameSchreiben(w.roh[i], x);
        return weiter ? Anredezeile{text + weiter->text, weiter->woerter} : Anredezeile{text, i + 1};
    }
    if (const auto weiter = weitererAdressat(w, i, tiefe))
        return Anredezeile{text + weiter->text, weiter->woerter};
    return Anredezeile{text, i};
}

} // namespace

std::optional<Anredezeile> regelAnwenden(const QStringList& woerter)
{
    const Woerter w{woerter, normalformen(woerter)};
    return anredeAb(w, 0, 0);
}

} // namespace PoliturNachbereitung
