#pragma once

#include "textregeln/FormRegel.h"
#include "textregeln/TonVariante.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A mode's free-text style sentence ("förmlich, keine Emojis, Grußformel: Viele Grüße"), parsed:
// the formatting rules it names, a tone, a form of address, a closing greeting and the fragments
// that were not understood. A plain value made from the sentence each time it is needed; parsing
// reads no settings, keeps no state and never fails.
//
// Recognition is narrow on purpose: a fragment matches a known phrase exactly, or contains one as
// whole words without a negation word beside it ("nicht förmlich" is not "förmlich"); anything else
// is kept, as written, in `unerkannt`.
struct StilVorgabe {
    enum class Ton { foermlich, locker, knapp, sachlich };
    enum class Anrede { sie, du };

    // The formatting rules, one per kind, in the order they are applied (`FormRegel::rang`).
    QList<FormRegel> form;
    // The first tone named.
    std::optional<Ton> ton;
    // The form of address named, else the one the first tone implies ("locker" -> du).
    std::optional<Anrede> anrede;
    // The closing greeting of the `gruss` rule in `form`, when there is one.
    std::optional<QString> gruss;
    // The fragments not recognised, trimmed, in the order of the sentence.
    QStringList unerkannt;
    // Further tones after the first, each once, never equal to `ton`.
    QList<Ton> weitereToene;
    // The form of address was named, not only implied by a tone.
    bool anredeAusdruecklich = false;

    StilVorgabe() = default;
    explicit StilVorgabe(const QString& text);

    friend bool operator==(const StilVorgabe&, const StilVorgabe&) = default;

    // Applies `form` to a text, lowest rank first; the text unchanged when `form` or the text is
    // empty. `sprache` is the dictation language code.
    QString anwenden(const QString& text, const QString& sprache) const;

    // The on-device tone preset for this style in a language and mode (a stored mode id), or none.
    // Only German and only the modes of `appleModi` have one; an explicit address that contradicts
    // the tone ("förmlich, per du") has none. Further tones never matter.
    static std::optional<TonStufe2::Variante> appleVoreinstellung(const StilVorgabe& vorgabe, const QString& sprachCode,
                                                                  const QString& modusId);
    // What the on-device route leaves undone of this style in a language and mode: the unrecognised
    // fragments, then the labels of the tones and the address that its preset does not carry out
    // ("locker", "per Sie"), each once. Empty when everything is covered.
    QStringList beschreibung(const QString& sprachCode, const QString& modusId) const;
    // The mode ids for which a preset can exist: "message" and "ai_prompt".
    static const QSet<QString>& appleModi();
    // "förmlich", "locker", "kurz und knapp", "sachlich"; "per Sie", "per du".
    static QString bezeichnung(Ton ton);
    static QString bezeichnung(Anrede anrede);

    // The stored raw strings ("foermlich", "sie", ...); any other string gives none.
    static QString kennung(Ton ton);
    static QString kennung(Anrede anrede);
    static std::optional<Ton> tonAus(const QString& kennung);
    static std::optional<Anrede> anredeAus(const QString& kennung);

    // ---- Steps of the parser ----
    // Lower-cased (locale-independent), every character that is neither letter nor number a blank,
    // words joined by one blank: "Sie-Form" -> "sie form", "don't" -> "don t".
    static QString normalisierteWoerter(const QString& text);
    // The sentence cut at commas and at "; / · • |" and line breaks; pieces trimmed, empty ones dropped.
    static QStringList phrasen(const QString& text);
    // A phrase cut at " und ", " sowie ", " and ", " plus " (any case).
    static QStringList konjunktionsTeile(const QString& phrase);
    // The greeting of a closing instruction ("Grußformel: viele grüsse" -> "Viele Grüße").
    static std::optional<QString> grussAusPhrase(const QString& phrase);
    // Quotes around a captured greeting or salutation removed, with trailing ". , ; :".
    static QString zitatBereinigt(const QString& text);
    // The written form of a known closing ("lg" -> "LG"), else the text as written.
    static QString grussSchreibweise(const QString& text);
    // Whether the text keeps question marks ("außer Fragezeichen").
    static bool fragezeichenErlaubt(const QString& text);
    // One rule of each kind (the first named); "keine Satzzeichen" makes the two lesser punctuation
    // rules redundant; of digits and spelled-out numbers the first named wins; sorted by rank.
    static QList<FormRegel> formBereinigen(const QList<FormRegel>& regeln);

    // ---- Tables ----
    static QStringView phrasenTrenner();
    static const QSet<QString>& verneinungen();
    static const QStringList& fragezeichenAusnahmen();

private:
    struct Treffer;
    struct Erkennung;
    static Erkennung erkennen(const QString& phrase);
    static Treffer ausloeserTreffer(int zeile);
};
