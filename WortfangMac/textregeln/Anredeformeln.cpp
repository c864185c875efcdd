#include "textregeln/Anredeformeln.h"

#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"
#include "textregeln/Zoegerlaute.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QList<Anredeformel>& anredeFormeln()
{
    static const QList<Anredeformel> tabelle{
        {{u"sehr"_s, u"geehrte"_s, u"damen"_s, u"und"_s, u"herren"_s}, u"Sehr geehrte Damen und Herren"_s},
        {{u"sehr"_s, u"geehrte"_s}, u"Sehr geehrte"_s},
        {{u"sehr"_s, u"geehrter"_s}, u"Sehr geehrter"_s},
        {{u"guten"_s, u"tag"_s}, u"Guten Tag"_s},
        {{u"guten"_s, u"morgen"_s}, u"Guten Morgen"_s},
        {{u"guten"_s, u"abend"_s}, u"Guten Abend"_s},
        {{u"grüß"_s, u"gott"_s}, u"Grüß Gott"_s},
        {{u"hallo"_s}, u"Hallo"_s},
        {{u"hi"_s}, u"Hi"_s},
        {{u"hey"_s}, u"Hey"_s},
        {{u"liebe"_s}, u"Liebe"_s},
        {{u"lieber"_s}, u"Lieber"_s},
        {{u"moin"_s}, u"Moin"_s},
        {{u"servus"_s}, u"Servus"_s}};
    return tabelle;
}

const QSet<QString>& anredeTitel()
{
    static const QSet<QString> menge{u"herr"_s, u"herrn"_s,     u"frau"_s,  u"dr"_s,    u"doktor"_s,
                                     u"prof"_s, u"professor"_s, u"damen"_s, u"herren"_s};
    return menge;
}

const QSet<QString>& namensPartikel()
{
    static const QSet<QString> menge{u"van"_s, u"von"_s, u"de"_s, u"del"_s, u"della"_s, u"di"_s,  u"da"_s,
                                     u"dos"_s, u"du"_s,  u"la"_s, u"le"_s,  u"ten"_s,   u"ter"_s, u"zu"_s};
    return menge;
}

const QSet<QString>& partikelArtikel()
{
    static const QSet<QString> menge{u"der"_s, u"den"_s, u"dem"_s, u"des"_s, u"la"_s, u"le"_s};
    return menge;
}

const QSet<QString>& gruppenAnreden()
{
    static const QSet<QString> menge{u"zusammen"_s, u"alle"_s, u"leute"_s, u"miteinander"_s};
    return menge;
}

const QSet<QString>& satzanfangWoerter()
{
    static const QSet<QString> menge{
        u"ich"_s,    u"du"_s,    u"wir"_s,    u"sie"_s,     u"er"_s,       u"es"_s,      u"man"_s,   u"das"_s,
        u"die"_s,    u"der"_s,   u"den"_s,    u"dem"_s,     u"ein"_s,      u"eine"_s,    u"einen"_s, u"einem"_s,
        u"bitte"_s,  u"danke"_s, u"kurz"_s,   u"hier"_s,    u"und"_s,      u"aber"_s,    u"also"_s,  u"ja"_s,
        u"nein"_s,   u"wie"_s,   u"was"_s,    u"wann"_s,    u"warum"_s,    u"wer"_s,     u"wo"_s,    u"hast"_s,
        u"habt"_s,   u"hat"_s,   u"habe"_s,   u"hab"_s,     u"ist"_s,      u"sind"_s,    u"war"_s,   u"waren"_s,
        u"kannst"_s, u"kann"_s,  u"könnt"_s,  u"könnten"_s, u"könntest"_s, u"würdest"_s, u"wird"_s,  u"werden"_s,
        u"muss"_s,   u"musst"_s, u"müssen"_s, u"soll"_s,    u"sollen"_s,   u"leider"_s,  u"anbei"_s, u"vielen"_s,
        u"noch"_s,   u"mal"_s,   u"nur"_s,    u"gerne"_s,   u"gern"_s,     u"für"_s,     u"bis"_s,   u"wegen"_s,
        u"am"_s,     u"im"_s};
    return menge;
}

namespace {

// A title keeps the full stop it was dictated with: "Dr." stays "Dr.", "Dr" stays "Dr".
QString titel(const QString& wort, const QString& norm)
{
    const QStringView ohneSchluss = Zeichenklassen::trimmenEnde(wort, Zeichenklassen::satzzeichen);
    const bool punkt = QStringView(wort).mid(ohneSchluss.size()).startsWith(u'.');
    return grossAnfang(norm) + (punkt ? u"."_s : QString());
}

// A name begins with a capital letter, after any opening mark ("„Anna").
bool kannNameSein(const QString& wort)
{
    const QStringView buchstaben =
        Zeichenklassen::trimmenAnfang(wort, [](char32_t c) { return !Zeichenklassen::buchstabe(c); });
    return !buchstaben.isEmpty() && Zeichenklassen::grossbuchstabe(Zeichenklassen::ersterSkalar(buchstaben));
}

} // namespace

std::optional<Anredezeile> regelAnwenden(const QStringList& woerter)
{
    const QStringList norm = normalformen(woerter);
    const qsizetype anzahl = norm.size();
    const Anredeformel* formel = nullptr;
    for (const Anredeformel& zeile : anredeFormeln()) {
        if (zeile.woerter.size() <= anzahl && std::equal(zeile.woerter.cbegin(), zeile.woerter.cend(), norm.cbegin())) {
            formel = &zeile;
            break;
        }
    }
    if (!formel)
        return std::nullopt;

    QString ergebnis = formel->schreibweise;
    qsizetype i = formel->woerter.size();
    auto anfuegen = [&ergebnis](const QString& wort) {
        // A piece of punctuation alone ("hallo – wie geht's") is consumed without leaving a blank.
        if (!wort.isEmpty())
            ergebnis += u' ' + wort;
    };
    if (i == anzahl)
        return Anredezeile{ergebnis, i};

    const QString& naechstes = norm[i];
    if (!anredeTitel().contains(naechstes)) {
        if (satzanfangWoerter().contains(naechstes))
            return Anredezeile{ergebnis, i};
        if (gruppenAnreden().contains(naechstes)) {
            anfuegen(naechstes);
            return Anredezeile{ergebnis, i + 1};
        }
        // A one-word opener is also an everyday word ("lieber spät als nie", "hey, warte"): it
        // greets only a word that can be a name, written with its capital as dictated. No word is
        // capitalised to make it a name.
        if (formel->woerter.size() == 1 && !naechstes.isEmpty() && !kannNameSein(woerter[i]))
            return std::nullopt;
        anfuegen(grossAnfang(naechstes));
        return Anredezeile{ergebnis, i + 1};
    }

    // Titles and particles. Four of them at most, but a chain that ends in particles runs on to the
    // surname: "von der Heide" is not cut after "von".
    qsizetype kette = 0;
    bool partikelZuletzt = false;
    for (; i < anzahl; ++i, ++kette) {
        const QString& w = norm[i];
        const bool partikel = namensPartikel().contains(w);
        const bool artikel = partikelZuletzt && partikelArtikel().contains(w);
        if (kette >= 4 && !(partikelZuletzt && kette < 6 && (partikel || artikel)))
            break;
        if (anredeTitel().contains(w) && kette < 4) {
            anfuegen(titel(woerter[i], w));
            partikelZuletzt = false;
        } else if (partikel) {
            anfuegen(w);
            partikelZuletzt = true;
        } else if (artikel) {
            anfuegen(w);
        } else {
            break;
        }
    }
    if (i == anzahl)
        return Anredezeile{ergebnis, anzahl};
    // After a particle the next word is the surname, whatever else it could be.
    if (!partikelZuletzt && satzanfangWoerter().contains(norm[i]))
        return Anredezeile{ergebnis, i};
    anfuegen(grossAnfang(norm[i]));
    return Anredezeile{ergebnis, i + 1};
}

} // namespace PoliturNachbereitung
