#pragma once

#include "grund/UserDefaults.h"

#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

// The one table of the settings keys: each key's stored name, its type and the answer while
// nothing (or a value of another type) is stored. Readers go through a key of this table and can
// no longer bring a default of their own; reads that need the raw store (a migration, "is it
// stored at all", a value of either of two types) take the stored name from `name()`.
// The stored names are data: they stay as they are, whatever the code calls the key.
namespace Einstellung {

// The application's store: what the keys below read and write, and what is handed to the parts
// that take a store (the migrations, the shortcuts, the tests' own files in its place).
inline UserDefaults& speicher()
{
    return UserDefaults::standard();
}

// How a switch is read: `streng` takes only a stored switch; `nachsichtig` also takes numbers and
// texts such as "YES" or "1" (switches that older versions or other tools wrote in another form).
enum class Lesart { streng, nachsichtig };

// A key without a default of its own: nothing stored reads as empty.
struct Leer {};

template <typename Wert, typename Vorgabe = Wert, Lesart lesart = Lesart::streng>
struct Schluessel {
    QLatin1String text;
    Vorgabe vorgabe{};

    QString name() const { return QString(text); }
    bool ist(const QString& schluessel) const { return schluessel == text; }
    Wert vorgabeWert() const
    {
        if constexpr (std::is_same_v<Vorgabe, Leer>)
            return Wert();
        else if constexpr (std::is_same_v<Vorgabe, QStringView>)
            return vorgabe.toString();
        else
            return vorgabe;
    }

    // The stored value of the declared type; nullopt when missing or of another type.
    std::optional<Wert> gespeichert(const UserDefaults& s) const
    {
        if constexpr (std::is_same_v<Wert, bool>) {
            if constexpr (lesart == Lesart::nachsichtig)
                return s.contains(name()) ? std::optional<bool>(s.boolean(name())) : std::nullopt;
            else
                return s.switchValue(name());
        } else if constexpr (std::is_same_v<Wert, qint64>) {
            if constexpr (lesart == Lesart::nachsichtig)
                return s.contains(name()) ? std::optional<qint64>(s.integer(name())) : std::nullopt;
            else
                return s.integerValue(name());
        } else if constexpr (std::is_same_v<Wert, double>) {
            return s.number(name());
        } else if constexpr (std::is_same_v<Wert, QString>) {
            return s.string(name());
        } else if constexpr (std::is_same_v<Wert, QByteArray>) {
            return s.data(name());
        } else if constexpr (std::is_same_v<Wert, QDateTime>) {
            return s.date(name());
        } else if constexpr (std::is_same_v<Wert, QStringList>) {
            return s.stringArray(name());
        } else {
            static_assert(std::is_same_v<Wert, QVariantMap>);
            return s.dictionary(name());
        }
    }
    std::optional<Wert> gespeichert() const { return gespeichert(speicher()); }

    Wert lesen(const UserDefaults& s) const
    {
        if (auto wert = gespeichert(s))
            return *wert;
        return vorgabeWert();
    }
    Wert lesen() const { return lesen(speicher()); }

    void schreiben(UserDefaults& s, const Wert& wert) const { s.set(name(), QVariant::fromValue(wert)); }
    void schreiben(const Wert& wert) const { schreiben(speicher(), wert); }
    void entfernen(UserDefaults& s) const { s.remove(name()); }
    void entfernen() const { entfernen(speicher()); }
};

using Schalter = Schluessel<bool>;
using NachsichtigerSchalter = Schluessel<bool, bool, Lesart::nachsichtig>;
using Ganzzahl = Schluessel<qint64>;
using NachsichtigeGanzzahl = Schluessel<qint64, qint64, Lesart::nachsichtig>;
using Zahl = Schluessel<double>;
using Text = Schluessel<QString, QStringView>;
using Daten = Schluessel<QByteArray, Leer>;
using Datum = Schluessel<QDateTime, Leer>;
using Textliste = Schluessel<QStringList, Leer>;
using Woerterbuch = Schluessel<QVariantMap, Leer>;

// Keys with a variable part ("styleAddon.<mode id>"): one type and default for the whole family.
template <typename Einzel>
struct Familie {
    QLatin1String praefix;
    decltype(Einzel::vorgabe) vorgabe{};

    QString name(const QString& teil) const { return QString(praefix) + teil; }
    // The variable part of a stored name of this family; none for a name outside it.
    std::optional<QString> teil(const QString& schluessel) const
    {
        if (!schluessel.startsWith(praefix))
            return std::nullopt;
        return schluessel.mid(praefix.size());
    }
};

// One row of the table, for the checks over all keys.
struct Eintrag {
    QString name;
    UserDefaults::Type typ;
    QVariant vorgabe; // invalid: nothing stored reads as empty
    bool familie = false;
};

QList<Eintrag> alle();

// clang-format off
// Language and recognition
inline constexpr Text languageCode{QLatin1String("languageCode"), u"de-DE"};
inline constexpr NachsichtigerSchalter spracheUnbestimmt{QLatin1String("spracheUnbestimmt")};
inline constexpr Text cloudOpenAIModel{QLatin1String("cloudOpenAIModel")};
inline constexpr Text cleanupGeminiModel{QLatin1String("cleanupGeminiModel"), u"gemini-3.1-flash-lite"};
inline constexpr Text customVocabulary{QLatin1String("customVocabulary")};

// Modes
inline constexpr Text dictationMode{QLatin1String("dictation_mode"), u"message"};
inline constexpr Text modeAlt{QLatin1String("mode")};
inline constexpr Text customStyle{QLatin1String("customStyle")};
inline constexpr Familie<Text> styleAddon{QLatin1String("styleAddon.")};
inline constexpr Familie<NachsichtigerSchalter> kbAddon{QLatin1String("kb_addon_")};
inline constexpr Familie<Text> modusName{QLatin1String("modusName.")};
inline constexpr Text eigenerModusAktiv{QLatin1String("eigener_modus_aktiv")};
inline constexpr Daten eigeneModi{QLatin1String("eigene_modi_v1")};
inline constexpr Schalter modusAutomatikAus{QLatin1String("modusAutomatikAus")};
inline constexpr Daten ersetzungsregeln{QLatin1String("ersetzungsregeln_v1")};
inline constexpr NachsichtigeGanzzahl starterWortschatzSaat{QLatin1String("starterWortschatzSaat")};
inline constexpr NachsichtigerSchalter beispielErsetzungenAngelegt{QLatin1String("beispielErsetzungenAngelegt")};
inline constexpr Text modusPruefsatz{QLatin1String("modusPruefsatz")};
inline constexpr Textliste mitschriftModi{QLatin1String("mitschriftModi")};
inline constexpr NachsichtigerSchalter migriertModusKennungen{QLatin1String("migriertModusKennungenW11")};
inline constexpr NachsichtigerSchalter migriertModusKennungenProzess{QLatin1String("migriertModusKennungenW11Prozess")};

// The local language model and the vocabulary sync
inline constexpr Text lokalesModellAdresse{QLatin1String("lokalesModellAdresse")};
inline constexpr Text lokalesModellName{QLatin1String("lokalesModellName")};
inline constexpr Text webdavAdresse{QLatin1String("webdavAdresse")};
inline constexpr Text webdavBenutzer{QLatin1String("webdavBenutzer")};

// The plain key of older versions, moved into the keychain on first use
inline constexpr Text apiKeyAlt{QLatin1String("apiKey")};

// The settings mirror: derived switches written for another component, never read here
inline constexpr Schalter cleanupEnabled{QLatin1String("cleanupEnabled"), true};
inline constexpr Schalter zusatztastenAktiv{QLatin1String("zusatztastenAktiv"), true};
inline constexpr NachsichtigerSchalter autoSendAktiv{QLatin1String("autoSendAktiv")};
inline constexpr Schalter cleanupActive{QLatin1String("cleanup_active")};
inline constexpr Schalter kbBigModel{QLatin1String("kb_big_model")};
inline constexpr Schalter kbCustomMode{QLatin1String("kb_custom_mode")};
inline constexpr Schalter kbZusatztastenAktiv{QLatin1String("kb_zusatztasten_aktiv")};
inline constexpr Schalter kbAutoSend{QLatin1String("kb_auto_send")};
inline constexpr Schalter funkAktiviert{QLatin1String("funk_aktiviert")};
inline constexpr Schalter kontingentVerkauf{QLatin1String("kontingent_verkauf")};

// Remote flags ("labs.")
inline constexpr Familie<Text> labs{QLatin1String("labs.")};
inline constexpr Schalter labsAbrufAktiv{QLatin1String("labsAbrufAktiv"), true};
inline constexpr Schalter labsChatgptConnect{QLatin1String("labs.chatgptConnect"), true};
inline constexpr Text labsChatgptModel{QLatin1String("labs.chatgptModel"), u"gpt-5.4-mini"};
inline constexpr Text labsChatgptInstructions{QLatin1String("labs.chatgptInstructions")};
inline constexpr Text labsCleanupReasoningEffort{QLatin1String("labs.cleanupReasoningEffort"), u"none"};
inline constexpr Text labsElevenScribeModel{QLatin1String("labs.elevenScribeModel"), u"scribe_v2"};
inline constexpr Text labsCloudTranscribeModel{QLatin1String("labs.cloudTranscribeModel"), u"gpt-transcribe"};
inline constexpr Schalter labsMonetarisierung{QLatin1String("labs.monetarisierung")};

// Recognition engine, polish route, microphone
inline constexpr Text macPolitur{QLatin1String("macPolitur"), u"fm"};
// Its default depends on the machine's memory; the reader decides it.
inline constexpr Text macWhisperModell{QLatin1String("macWhisperModell")};
inline constexpr NachsichtigerSchalter macAufnahmeUeberEngine{QLatin1String("macAufnahmeUeberEngine")};
inline constexpr Woerterbuch sprachplaetzeZuletztGenutzt{QLatin1String("sprachplaetzeZuletztGenutzt")};

// Polish
inline constexpr Text provider{QLatin1String("provider")};
inline constexpr Text cleanupOpenAIModel{QLatin1String("cleanupOpenAIModel"), u"gpt-4o-mini"};
// OpenAI's public client of its command-line coding agent, whose login the subscription route uses.
inline constexpr Text chatgptClientID{QLatin1String("chatgptClientID"), u"app_EMoamEEZ73f0CkXaXp7hrann"};
// The user disconnected ChatGPT (or its refresh was finally refused) and the keychain has not yet
// confirmed that the tokens are gone: until it does, they are never used.
inline constexpr NachsichtigerSchalter chatgptGetrennt{QLatin1String("chatgptGetrennt")};
inline constexpr Text letzterKiFehler{QLatin1String("letzter_ki_fehler")};
inline constexpr Zahl letzterKiFehlerAt{QLatin1String("letzter_ki_fehler_at")};

// Delivery and sounds
inline constexpr NachsichtigerSchalter nurZwischenablage{QLatin1String("nurZwischenablage")};
inline constexpr NachsichtigerSchalter zwischenablageBehalten{QLatin1String("zwischenablageBehalten")};
inline constexpr NachsichtigerSchalter autoSendPrompt{QLatin1String("autoSendPrompt")};
inline constexpr Schalter toeneAktiv{QLatin1String("toeneAktiv")};
inline constexpr Zahl toeneLautstaerke{QLatin1String("toeneLautstaerke"), 0.5};

// Recordings kept while nobody could be told (the program was ending, or crashed): their file
// names in the rescue folder, told at the next start and then removed
inline constexpr Textliste ungemeldeteAufnahmen{QLatin1String("ungemeldeteAufnahmen")};
// For each of those names, what the dictation was doing when the program ended ("aufnahme",
// "verarbeitung"); a name without an entry was left by a crash, or by a version that did not note it
inline constexpr Woerterbuch ungemeldeteAufnahmenAnlass{QLatin1String("ungemeldeteAufnahmenAnlass")};

// Overlay
inline constexpr Text blaseFunkePreset{QLatin1String("blaseFunkePreset")};

// Transcript files and the vocabulary sync
inline constexpr Text mitschriftOrdner{QLatin1String("mitschriftOrdner")};
inline constexpr Schalter wortschatzSync{QLatin1String("wortschatzSync")};
// Their default (long ago) is computed by the sync.
inline constexpr Datum wortschatzTSErsetzungen{QLatin1String("wortschatzTS.ersetzungen")};
inline constexpr Datum wortschatzTSVokabular{QLatin1String("wortschatzTS.vokabular")};
// Each part as it last matched the sync folder's record (a fingerprint of its value); none before a
// first match with the folder set now.
inline constexpr Text wortschatzAbgleichErsetzungen{QLatin1String("wortschatzAbgleich.ersetzungen")};
inline constexpr Text wortschatzAbgleichVokabular{QLatin1String("wortschatzAbgleich.vokabular")};
// How far the sync server's clock was ahead of this device's at the last run, in milliseconds: the
// change times are kept on the server's clock.
inline constexpr Ganzzahl wortschatzUhrVersatz{QLatin1String("wortschatzUhrVersatz")};

// The global shortcuts, one key per action: a portable key text, or false when the user removed it
inline constexpr Familie<Text> kurzbefehl{QLatin1String("KeyboardShortcuts_")};

// Registered at start, never written: the platform's crash handling
inline constexpr Schalter crashOnExceptions{QLatin1String("NSApplicationCrashOnExceptions"), true};

// First start
inline constexpr NachsichtigerSchalter axPromptGezeigt{QLatin1String("axPromptGezeigt")};

// Existing installations: what their defaults were before
inline constexpr NachsichtigerSchalter werksvorgabenGesichert{QLatin1String("werksvorgabenGesichert")};
inline constexpr NachsichtigerSchalter modusAutomatikGesichert{QLatin1String("modusAutomatikGesichert")};
inline constexpr Text macMotor{QLatin1String("macMotor"), u"apple"};
inline constexpr Text macMikrofonUID{QLatin1String("macMikrofonUID")};
inline constexpr NachsichtigerSchalter onboardingErledigt{QLatin1String("onboardingErledigt")};
inline constexpr Schalter mitschriftAus{QLatin1String("mitschriftAus")};
inline constexpr Schalter mitschriftHerkunftAus{QLatin1String("mitschriftHerkunftAus")};
inline constexpr Schalter modusAutomatikBrowser{QLatin1String("modusAutomatikBrowser")};
// clang-format on

} // namespace Einstellung
