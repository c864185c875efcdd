/*
 * Boils a language code down to a plain value that the text rules can read without parsing
 * anything themselves. The constructor has the code split and checked, falls back to German if
 * that fails, and then derives the writing system, quotation marks and spacing flags from the
 * parsed parts. The language sets are fixed tables built on first use. The vocabulary comparison
 * at the end uses a profile for its locale, so that upper and lower case are matched by the rules
 * of that language.
 */
#include "textregeln/Sprachprofil.h"

#include "textregeln/Graphemfolge.h"
#include "textregeln/Schreibung.h"
#include "textregeln/WortschatzVergleich.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

std::optional<Sprachreife> sprachreifeAus(int wert)
{
    // The enum has a fixed underlying type, so the cast below would accept 7 and yield a value
    // without an enumerator. A new level needs this bound raised and an entry in alleSprachreifen.
    if (wert < 0 || wert > 2)
        return std::nullopt;
    return Sprachreife(wert);
}

const std::array<Sprachreife, 3>& alleSprachreifen()
{
    static const std::array<Sprachreife, 3> alle{Sprachreife::ungeprueft, Sprachreife::erkannt,
                                                 Sprachreife::abgenommen};
    return alle;
}

namespace {

bool nurAsciiBuchstaben(QStringView text)
{
    return Zeichenklassen::alle(text, Zeichenklassen::asciiBuchstabe);
}

bool dreiZahlzeichen(QStringView text)
{
    const Graphemfolge zeichen(text);
    if (zeichen.size() != 3)
        return false;
    for (qsizetype i = 0; i < zeichen.size(); ++i) {
        if (!Zeichenklassen::zahlzeichen(zeichen.ersterSkalar(i)))
            return false;
    }
    return true;
}

} // namespace

std::optional<Sprachprofil::Teile> Sprachprofil::zerlegen(const QString& code)
{
    // Underscores and empty pieces are tolerated: "de__at" splits into "de" and "at", just as
    // "de-at" does.
    QString rein = Zeichenklassen::ohneRand(code).toString();
    rein.replace(u'_', u'-');
    const QStringList stuecke = rein.split(u'-', Qt::SkipEmptyParts);
    if (stuecke.isEmpty())
        return std::nullopt;

    Teile teile;
    teile.sprache = Schreibung::klein(stuecke.first());
    // A bad language rejects the whole code, whereas an unusable later piece is merely skipped.
    if (teile.sprache.size() < 2 || teile.sprache.size() > 3 || !nurAsciiBuchstaben(teile.sprache))
        return std::nullopt;

    for (qsizetype i = 1; i < stuecke.size(); ++i) {
        const QString& stueck = stuecke[i];
        // Length and character kind decide what a piece is, not its position, so "zh_tw_hant"
        // gives the same parts as "zh-Hant-TW". In "de-DE-1996" the last piece fits no branch and
        // is dropped.
        if (stueck.size() == 4 && nurAsciiBuchstaben(stueck))
            teile.schrift = stueck.left(1).toUpper() + stueck.mid(1).toLower();
        else if (stueck.size() == 2 && nurAsciiBuchstaben(stueck))
            teile.region = stueck.toUpper();
        else if (dreiZahlzeichen(stueck))
            teile.region = stueck;
    }
    return teile;
}

Sprachprofil::Sprachprofil()
    : Sprachprofil(QStringLiteral("de-DE"))
{}

Sprachprofil::Sprachprofil(const QString& code)
{
    std::optional<Teile> teile = zerlegen(code);
    // This literal parses, so `teile` holds a value from here on and may be dereferenced.
    if (!teile)
        teile = zerlegen(QStringLiteral("de-DE"));

    sprachCode = teile->sprache;
    schriftCode = teile->schrift;
    regionCode = teile->region;
    // Rebuilt from the normalised parts rather than copied from `code`, so "DE_at" and "de-AT"
    // give equal profiles.
    kennung = sprachCode;
    if (schriftCode)
        kennung += u'-' + *schriftCode;
    if (regionCode)
        kennung += u'-' + *regionCode;

    const QString basis = basisSprache(sprachCode);
    reife = basis == u"de" ? Sprachreife::abgenommen : basis == u"en" ? Sprachreife::erkannt : Sprachreife::ungeprueft;
    schriftbau =
        sprachenOhneWortgrenzen().contains(sprachCode) ? Schriftbau::ohneWortgrenzen : Schriftbau::wortgetrennt;
    // Needs the three codes assigned above.
    anfuehrung = anfuehrungszeichen(sprachCode, regionCode, schriftCode);
    geschuetztesLeerzeichen = sprachCode == u"fr";
    eroeffnendeSatzzeichen = sprachCode == u"es";
}

QByteArray Sprachprofil::locale() const
{
    QString id = kennung;
    id.replace(u'-', u'_');
    return id.toLatin1();
}

QString Sprachprofil::satzzeichenAngleichen(const QString& zeichen) const
{
    if (sprachCode != u"zh" && sprachCode != u"ja")
        return zeichen;
    if (zeichen == u".")
        return QStringLiteral("\u3002");
    if (zeichen == u"?")
        return QStringLiteral("\uFF1F");
    if (zeichen == u"!")
        return QStringLiteral("\uFF01");
    return zeichen;
}

QString Sprachprofil::basisSprache(const QString& code)
{
    const QString klein = Schreibung::klein(Zeichenklassen::ohneRand(code));
    if (klein.isEmpty())
        return QStringLiteral("de");
    for (const QStringView stueck : QStringView(klein).tokenize(u'-')) {
        // The inner split handles "_", so "de_AT" and "de-AT" both give "de". The pieces are views
        // into the local `klein`, hence the copy on return.
        for (const QStringView teil : stueck.tokenize(u'_')) {
            if (!teil.isEmpty())
                return teil.toString();
        }
    }
    return QStringLiteral("de");
}

Anfuehrungszeichen Sprachprofil::anfuehrungszeichen(const QString& sprache, const std::optional<QString>& region,
                                                    const std::optional<QString>& schrift)
{
    static const Anfuehrungszeichen ecken{u"\u300C"_s, u"\u300D"_s, u"\u300E"_s, u"\u300F"_s};
    static const Anfuehrungszeichen englisch{u"\u201C"_s, u"\u201D"_s, u"\u2018"_s, u"\u2019"_s};
    static const Anfuehrungszeichen tief{u"\u201E"_s, u"\u201C"_s, u"\u201A"_s, u"\u2018"_s};
    static const Anfuehrungszeichen guillemets{u"\u00AB"_s, u"\u00BB"_s, u"\u2039"_s, u"\u203A"_s};
    static const Anfuehrungszeichen daenisch{u"\u00BB"_s, u"\u00AB"_s, u"\u203A"_s, u"\u2039"_s};
    // Opening and closing marks are the same character here, so the character alone does not tell
    // which one it is.
    static const Anfuehrungszeichen nordisch{u"\u201D"_s, u"\u201D"_s, u"\u2019"_s, u"\u2019"_s};

    if (sprache == u"zh") {
        // A script outranks the region: "zh-Hans-TW" gets the curly marks and "zh-TW" the corner
        // brackets. Plain "zh" gets the curly marks.
        const bool traditionell = schrift ? *schrift == u"Hant" : (region && traditionelleRegionen().contains(*region));
        return traditionell ? ecken : englisch;
    }
    if (sprache == u"ja")
        return ecken;
    if (sprache == u"da")
        return daenisch;
    if (sprache == u"sv" || sprache == u"fi")
        return nordisch;
    if (sprache == u"pt")
        return region == u"PT"_s ? guillemets : englisch;
    // This set and the next share no language; one entered in both would get the low marks.
    if (sprachenMitTiefenAnfuehrungszeichen().contains(sprache))
        return tief;
    if (sprachenMitGuillemets().contains(sprache))
        return guillemets;
    return englisch;
}

const QSet<QString>& Sprachprofil::sprachenOhneWortgrenzen()
{
    static const QSet<QString> menge{u"ja"_s, u"zh"_s, u"yue"_s, u"th"_s, u"lo"_s, u"km"_s, u"my"_s, u"bo"_s, u"dz"_s};
    return menge;
}

const QSet<QString>& Sprachprofil::sprachenMitTiefenAnfuehrungszeichen()
{
    static const QSet<QString> menge{u"de"_s, u"cs"_s, u"sk"_s, u"sl"_s, u"hr"_s, u"pl"_s, u"hu"_s,
                                     u"ro"_s, u"bg"_s, u"lt"_s, u"et"_s, u"is"_s, u"sq"_s, u"ka"_s};
    return menge;
}

const QSet<QString>& Sprachprofil::sprachenMitGuillemets()
{
    static const QSet<QString> menge{u"fr"_s, u"es"_s, u"it"_s, u"ru"_s, u"uk"_s, u"be"_s, u"el"_s,
                                     u"ca"_s, u"nb"_s, u"nn"_s, u"no"_s, u"ar"_s, u"hy"_s, u"fa"_s};
    return menge;
}

const QStringList& Sprachprofil::traditionelleRegionen()
{
    // Upper case, as zerlegen stores regions.
    static const QStringList liste{u"TW"_s, u"HK"_s, u"MO"_s};
    return liste;
}

QString Wortschatz::vergleichsform(const QString& begriff, const Sprachprofil& profil)
{
    // Composing first makes "U" plus a combining diaeresis equal to "Ü". Lower-casing can leave a
    // string that is no longer composed, hence the second pass.
    return Schreibung::nfc(Schreibung::klein(Schreibung::nfc(begriff), profil.locale()));
}

bool Wortschatz::normalisiert(const QString& a, const QString& b, const Sprachprofil& profil)
{
    // Both terms need the same profile, because case mappings differ by language: Turkish
    // lower-cases "I" to a dotless "ı".
    return vergleichsform(a, profil) == vergleichsform(b, profil);
}
