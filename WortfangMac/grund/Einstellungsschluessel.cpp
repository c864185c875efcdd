/*
 * Turns the typed key constants into uniform rows that can be walked in a loop, each with stored
 * name, store type and default. The C++ type of a key selects its store type at compile time, and
 * the default is packed into a QVariant. A family is described through a sample key made from its
 * prefix, so both kinds share one path. Nothing here reads or writes the store.
 */
#include "grund/Einstellungsschluessel.h"

namespace Einstellung {
namespace {

// The match is exact and whatever is not listed ends up as Dictionary without a compile error: a
// key of type int, for example, would be reported as a dictionary. A new value type therefore
// needs its own branch here as well as in Schluessel::gespeichert().
template <typename Wert>
UserDefaults::Type typVon()
{
    if constexpr (std::is_same_v<Wert, bool>)
        return UserDefaults::Type::Bool;
    else if constexpr (std::is_same_v<Wert, qint64>)
        return UserDefaults::Type::Integer;
    else if constexpr (std::is_same_v<Wert, double>)
        return UserDefaults::Type::Double;
    else if constexpr (std::is_same_v<Wert, QString>)
        return UserDefaults::Type::String;
    else if constexpr (std::is_same_v<Wert, QByteArray>)
        return UserDefaults::Type::Data;
    else if constexpr (std::is_same_v<Wert, QDateTime>)
        return UserDefaults::Type::Date;
    else if constexpr (std::is_same_v<Wert, QStringList>)
        return UserDefaults::Type::Array;
    else
        return UserDefaults::Type::Dictionary;
}

// The reading mode is not carried into the row: a strict and a lenient switch both appear as Bool.
template <typename Wert, typename Vorgabe, Lesart lesart>
Eintrag eintrag(const Schluessel<Wert, Vorgabe, lesart>& s)
{
    QVariant vorgabe;
    // For Leer the variant stays invalid, which is how a row says it has no default. That differs
    // from an empty default: customVocabulary yields a valid, empty text, eigeneModi an invalid
    // variant. Going through vorgabeWert() turns a QStringView default into a QString, so the
    // variant holds the type the row names.
    if constexpr (!std::is_same_v<Vorgabe, Leer>)
        vorgabe = QVariant::fromValue(s.vorgabeWert());
    return {s.name(), typVon<Wert>(), vorgabe, false};
}

template <typename Einzel>
Eintrag eintrag(const Familie<Einzel>& f)
{
    // Takes the bare prefix as its name, so the row for styleAddon is named "styleAddon." and is
    // no key that could be read itself. The flag set below tells callers to compare by prefix.
    const Einzel muster{f.praefix, f.vorgabe};
    Eintrag e = eintrag(muster);
    e.familie = true;
    return e;
}

} // namespace

// The list is kept by hand and nothing ties it to the header: a new key is seen by the checks over
// all keys only once it has a line here. Rows can overlap, since the family "labs." also covers
// single keys such as "labs.chatgptModel", which have their own type and default. The list is
// built anew at each call.
QList<Eintrag> alle()
{
    return {
        eintrag(languageCode),
        eintrag(spracheUnbestimmt),
        eintrag(cloudOpenAIModel),
        eintrag(cleanupGeminiModel),
        eintrag(customVocabulary),
        eintrag(dictationMode),
        eintrag(modeAlt),
        eintrag(customStyle),
        eintrag(styleAddon),
        eintrag(kbAddon),
        eintrag(modusName),
        eintrag(eigenerModusAktiv),
        eintrag(eigeneModi),
        eintrag(modusAutomatikAus),
        eintrag(ersetzungsregeln),
        eintrag(starterWortschatzSaat),
        eintrag(beispielErsetzungenAngelegt),
        eintrag(modusPruefsatz),
        eintrag(mitschriftModi),
        eintrag(migriertModusKennungen),
        eintrag(migriertModusKennungenProzess),
        eintrag(lokalesModellAdresse),
        eintrag(lokalesModellName),
        eintrag(webdavAdresse),
        eintrag(webdavBenutzer),
        eintrag(apiKeyAlt),
        eintrag(cleanupEnabled),
        eintrag(zusatztastenAktiv),
        eintrag(autoSendAktiv),
        eintrag(cleanupActive),
        eintrag(kbBigModel),
        eintrag(kbCustomMode),
        eintrag(kbZusatztastenAktiv),
        eintrag(kbAutoSend),
        eintrag(funkAktiviert),
        eintrag(kontingentVerkauf),
        eintrag(labs),
        eintrag(labsAbrufAktiv),
        eintrag(labsChatgptConnect),
        eintrag(labsChatgptModel),
        eintrag(labsChatgptInstructions),
        eintrag(labsCleanupReasoningEffort),
        eintrag(labsElevenScribeModel),
        eintrag(labsCloudTranscribeModel),
        eintrag(labsMonetarisierung),
        eintrag(macPolitur),
        eintrag(macWhisperModell),
        eintrag(macAufnahmeUeberEngine),
        eintrag(sprachplaetzeZuletztGenutzt),
        eintrag(provider),
        eintrag(cleanupOpenAIModel),
        eintrag(chatgptClientID),
        eintrag(chatgptGetrennt),
        eintrag(letzterKiFehler),
        eintrag(letzterKiFehlerAt),
        eintrag(nurZwischenablage),
        eintrag(zwischenablageBehalten),
        eintrag(autoSendPrompt),
        eintrag(toeneAktiv),
        eintrag(toeneLautstaerke),
        eintrag(blaseFunkePreset),
        eintrag(mitschriftOrdner),
        eintrag(wortschatzSync),
        eintrag(wortschatzTSErsetzungen),
        eintrag(wortschatzTSVokabular),
        eintrag(wortschatzAbgleichErsetzungen),
        eintrag(wortschatzAbgleichVokabular),
        eintrag(wortschatzUhrVersatz),
        eintrag(kurzbefehl),
        eintrag(crashOnExceptions),
        eintrag(axPromptGezeigt),
        eintrag(werksvorgabenGesichert),
        eintrag(modusAutomatikGesichert),
        eintrag(macMotor),
        eintrag(macMikrofonUID),
        eintrag(onboardingErledigt),
        eintrag(mitschriftAus),
        eintrag(mitschriftHerkunftAus),
        eintrag(modusAutomatikBrowser),
    };
}

} // namespace Einstellung
