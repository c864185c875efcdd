#pragma once

#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "grund/HttpAufruf.h"
#include "politur/KIFehler.h"
#include "politur/Modellantwort.h"

#include <QCoroTask>
#include <QDateTime>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class Uhr;
struct Sprachprofil;

// The cloud clean-up of the ChatGPT and own-key polish routes: what both share (the user's keys,
// the status texts of their failures, the time-limit race, the network session, the record of the
// last failure), the clean-up prompt, the two routes themselves, the connection warm-up and the
// trial run of the modes window.
//
// Everything runs on the main thread's event loop (the session lives there); nothing blocks it
// but the short secret-store reads. Every waiting operation takes an `Abbruch`; every time limit
// runs on `uhr()`.
class CleanupService {
public:
    // --- The frame --------------------------------------------------------------------------

    // The user's keys usable for polishing, in order: the older polish key unless it is empty or
    // an ElevenLabs key, then the recognition key when it differs and is an OpenAI or Google key.
    // Moves a legacy plain-text key into the secret store first.
    static QStringList aktuellerSchluessel();
    // The keychain cannot say what one of the two key accounts holds (locked, gone, silent): a key
    // may be stored that `aktuellerSchluessel` does not know of. Never a missing key.
    static bool schluesselUnlesbar();

    // The short German status text of a failure (no final period); none for a refusal, a
    // cancellation and failures without a text of their own.
    static std::optional<QString> fehlerText(const KIFehler& fehler);

    // A route's answer after the check (`Antwortpruefung`): its text, trimmed; or its failure, a
    // blank answer `emptyResult`, a meta answer `refused`, anything else `VerworfeneAntwort`
    // (logged).
    static KIErgebnis<QString> gepruefteAntwort(const Antwortpruefung::Befund& befund);

    // Runs `operation` against a limit of `sekunden`: the first to finish wins, the other is
    // cancelled. A lost race ends as `Zeitueberschreitung`, the caller's cancellation as
    // `Abgebrochen`.
    static QCoro::Task<KIErgebnis<QString>>
    mitZeitlimit(double sekunden, Abbruch abbruch, std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> operation);
    static QCoro::Task<KIErgebnis<Modellantwort>>
    mitZeitlimit(double sekunden, Abbruch abbruch,
                 std::function<QCoro::Task<KIErgebnis<Modellantwort>>(Abbruch)> operation);

    // "letzter_ki_fehler" = "<time> · <text>", "letzter_ki_fehler_at" = seconds since 1970.
    static void letztenFehlerMerken(const QString& text);
    static void letztenFehlerLoeschen();
    // The time as the record writes it, in the interface language's short form ("14:05").
    static QString fehlerZeit(const QDateTime& zeit, const Sprachprofil& profil);
    // Logs, for a dictation language other than German or English, that the guard knows only
    // German and English refusals.
    static void verweigerungsMarker(const QString& sprache);
    // The profile of the interface language; `bevorzugt` is the application's preferred
    // localization (its texts exist in German, so that is "de").
    static Sprachprofil oberflaechenSprachprofil();
    static Sprachprofil oberflaechenSprachprofil(const QString& bevorzugt);

    // The network session of every polish request (main thread).
    static QNetworkAccessManager& sitzung();
    // One request on the session: answers read up to 2 MiB, no byte moving for `zeitlimitMs`
    // ends it, and the whole exchange is bounded by 40 s. Redirects as `geheimnis` allows.
    static QCoro::Task<KIErgebnis<HttpAufruf::Antwort>>
    anfrage(QByteArray methode, QNetworkRequest anfrage, QByteArray koerper, Abbruch abbruch, int zeitlimitMs = 60000,
            HttpAufruf::Geheimnis geheimnis = HttpAufruf::Geheimnis::ja);

    // The clock of every time limit and time stamp of the polish; the system clock unless a test
    // put its own in place for the lifetime of an `UhrErsatz`.
    static Uhr& uhr();
    class UhrErsatz {
    public:
        explicit UhrErsatz(Uhr& ersatz);
        ~UhrErsatz();
        UhrErsatz(const UhrErsatz&) = delete;
        UhrErsatz& operator=(const UhrErsatz&) = delete;

    private:
        Uhr* m_vorher;
    };

    // --- The prompt (fixed German texts, also for other dictation languages) ----------------

    // The core prompt of the dictation language's group: German, English, any other.
    static QString kernPrompt(const QString& sprache);
    // Core prompt, vocabulary, mode paragraph, the user's extra rules (`zusatz` when given, else
    // the mode's stored style sentence) and, when `streng`, the suffix of the strict retry.
    static QString promptZusaetze(DictationMode modus, bool streng, const std::optional<QString>& zusatz,
                                  const QString& sprache);

    // --- The own-key route ------------------------------------------------------------------

    // Polishes with the user's keys in order, each answer through the check (`Antwortpruefung`):
    // one strict retry after a meta answer, one retry after a server or connection failure, the
    // next key after a rejected or exhausted one, and a working key written over a rejected
    // polish key. An answer the check turns down otherwise is not retried.
    static QCoro::Task<KIErgebnis<QString>> bereinigenMitSchluessel(QString text, DictationMode modus, QString sprache,
                                                                    Abbruch abbruch);
    // The attempt chain for one key.
    static QCoro::Task<KIErgebnis<QString>> versuchMitSchluessel(QString text, DictationMode modus, QString schluessel,
                                                                 QString sprache, Abbruch abbruch);

    // --- The ChatGPT route and the warm-up ---------------------------------------------------

    // Polishes through the ChatGPT login within 14 s, the answer through the check
    // (`Antwortpruefung`); a meta answer is `refused`, a stream that runs out of time
    // `ChatGPTStreamAntwort::Fehler::unvollstaendig`. No second attempt.
    static QCoro::Task<KIErgebnis<QString>> bereinigenUeberChatGPT(QString text, DictationMode modus, QString sprache,
                                                                   Abbruch abbruch);
    // Opens the connections of the usable routes with one HEAD request each (5 s, answers
    // ignored). Returns at once.
    static void verbindungVorwaermen();
    // The addresses of the warm-up: the ChatGPT backend when that route is ready, OpenAI's model
    // list for an OpenAI key, the Gemini host for a Google key; each once.
    static QList<QUrl> vorwaermAdressen(bool chatgptBereit, const QStringList& schluessel);

    // --- The trial run of the modes window --------------------------------------------------

    struct Probeschnitt {
        enum class Art {
            ergebnis, // `text` is the polished sample
            fehler,   // `text` is the short status text, when one is known
            keinWeg,  // neither a ChatGPT login nor a key
            nichts,   // empty sample, cancelled, or out of time
        };
        Art art = Art::nichts;
        std::optional<QString> text;
        friend bool operator==(const Probeschnitt&, const Probeschnitt&) = default;
    };
    // Polishes `text` as `modus` with the extra rules `zusatz` as edited: a key before the
    // ChatGPT login, answers cached (24), requests at least 2.5 s apart, 20 s limit.
    static QCoro::Task<Probeschnitt> probeschnitt(QString text, DictationMode modus, QString zusatz, Abbruch abbruch);
    static QCoro::Task<Probeschnitt> probeschnitt(QString text, DictationMode modus, QString zusatz);
    // Empties the trial cache and forgets the last trial time (tests).
    static void probeschnittZuruecksetzen();
};
