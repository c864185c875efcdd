#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// How far the text rules have been checked for a language. Ordered by value.
enum class Sprachreife : int { ungeprueft = 0, erkannt = 1, abgenommen = 2 };
std::optional<Sprachreife> sprachreifeAus(int wert);
const std::array<Sprachreife, 3>& alleSprachreifen();

// Whether the script separates words with blanks.
enum class Schriftbau { wortgetrennt, ohneWortgrenzen };

// Outer and inner (nested) quotation marks of a language, one character each.
struct Anfuehrungszeichen {
    QString auf;
    QString zu;
    QString innenAuf;
    QString innenZu;

    friend bool operator==(const Anfuehrungszeichen&, const Anfuehrungszeichen&) = default;
};

// The description of one dictation language, computed from a language code whenever it is
// needed (there is no table and no cache of profiles). A plain value; never fails: a code that
// does not parse gives the profile of "de-DE".
struct Sprachprofil {
    // Language, optional script and region of a parsed code.
    struct Teile {
        QString sprache;
        std::optional<QString> schrift;
        std::optional<QString> region;
    };

    Sprachprofil(); // the profile of "de-DE"
    explicit Sprachprofil(const QString& code);

    // Language, "-" script, "-" region, as far as present ("de-DE", "zh-Hant-TW").
    QString kennung;
    // Two or three lower-case ASCII letters.
    QString sprachCode;
    // Two upper-case ASCII letters or three number characters.
    std::optional<QString> regionCode;
    // Four ASCII letters in title case ("Hant").
    std::optional<QString> schriftCode;
    Sprachreife reife = Sprachreife::ungeprueft;
    Schriftbau schriftbau = Schriftbau::wortgetrennt;
    Anfuehrungszeichen anfuehrung;
    // A protected space inside punctuation (French).
    bool geschuetztesLeerzeichen = false;
    // Inverted marks open questions and exclamations (Spanish).
    bool eroeffnendeSatzzeichen = false;

    friend bool operator==(const Sprachprofil&, const Sprachprofil&) = default;

    // The ICU locale id for the language-dependent case mappings: `kennung` with "_" for "-".
    QByteArray locale() const;
    // "." "?" "!" in the full-width form of Chinese and Japanese; anything else unchanged. Only a
    // single mark is converted, compared as a whole string.
    QString satzzeichenAngleichen(const QString& zeichen) const;

    // The lower-cased first subtag of a code, "de" when there is none. Nothing is validated.
    static QString basisSprache(const QString& code);
    // Parses a code: language of 2-3 ASCII letters, then script (4 letters), region (2 letters or
    // 3 number characters); a later piece of a kind replaces an earlier one, others are ignored.
    static std::optional<Teile> zerlegen(const QString& code);
    static Anfuehrungszeichen anfuehrungszeichen(const QString& sprache, const std::optional<QString>& region,
                                                 const std::optional<QString>& schrift);

    static const QSet<QString>& sprachenOhneWortgrenzen();
    static const QSet<QString>& sprachenMitTiefenAnfuehrungszeichen();
    static const QSet<QString>& sprachenMitGuillemets();
    static const QStringList& traditionelleRegionen();
};
