#pragma once

#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "politur/Modellantwort.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <optional>

// The polish route of a dictation, stored under "macPolitur" as "fm" (the local language model),
// "chatgpt" (the ChatGPT login) or "key" (the user's own key); and the two dispatches that send a
// text through the route: polishing a dictation and editing a selection by a spoken instruction.
// Both never fail. A polish that cannot run or fails gives the text back polished by the mode's
// German rules, with a message ending "— nur Regeln angewendet" (the local route brings that rule
// road itself); an edit that fails gives the selection back ("— nichts ersetzt."). The dispatch
// never switches routes and never retries: the local route brings its own fallbacks (the
// language-model server on the user's machine when one is set up and answers, else the text
// rules), the own-key route its retries and key fall-over; the cloud routes run under a limit of 20 s.
// An edit needs a language model on every route: the local one asks the server on the user's
// machine (15 s), and without one, or when it fails, nothing is replaced.
class MacPolitur {
public:
    enum Fall : quint8 { fmLokal, chatgpt, byoKey };

    constexpr MacPolitur(Fall fall)
        : m_fall(fall)
    {}
    constexpr Fall fall() const { return m_fall; }

    QString kennung() const;
    // "Lokales Sprachmodell", "ChatGPT-Abo", "Eigener Schlüssel".
    QString label() const;

    static const std::array<MacPolitur, 3>& alle();
    static std::optional<MacPolitur> aus(const QString& kennung);
    // The stored route; missing, empty or unknown values give `fmLokal`.
    static MacPolitur aktuell();
    static void setzen(MacPolitur weg);

    // Why a route cannot run now. The one readiness rule of the application: the dispatches, the
    // controller's edit check, the mode wheel and the settings mirror all ask here.
    struct Hindernis {
        enum class Art {
            lokalesModell,         // the local language model is not available
            chatgptNichtVerbunden, // no ChatGPT refresh token, or the route switched off remotely
            keinSchluessel,        // no key usable for polishing
            // The keyring is locked: whether a key or a login is stored cannot be read. Never
            // told as a missing key or login.
            schluesselbundGesperrt,
        };
        Art art;
        // lokalesModell: in a few words why the model cannot answer ("Lokales Sprachmodell nicht
        // erreichbar"); may be none. schluesselbundGesperrt: what cannot be read.
        std::optional<QString> grund;
    };
    // None when the route is ready: the local model available; a ChatGPT refresh token stored and
    // the route allowed by the remote flag; a usable key stored. Read at the call, never kept.
    static std::optional<Hindernis> hindernis(MacPolitur weg);
    static bool bereit(MacPolitur weg) { return !hindernis(weg); }

    struct Ergebnis {
        QString text;
        bool poliert = false; // a language model produced `text`
        std::optional<QString> meldung;
        friend bool operator==(const Ergebnis&, const Ergebnis&) = default;
    };
    struct Bearbeitung {
        QString text;           // the new text, else the selection unchanged
        bool geaendert = false; // the selection is to be replaced
        std::optional<QString> meldung;
        friend bool operator==(const Bearbeitung&, const Bearbeitung&) = default;
    };

    // Polishes a dictation. `stil` replaces the mode's stored style (only the modes test bench
    // passes one); `weg` none: the stored route. The raw mode and an empty text come back unchanged;
    // a failed route gives the rule polish (`poliert` false) and its reason.
    static QCoro::Task<Ergebnis> polieren(QString text, DictationMode modus, std::optional<QString> stil,
                                          std::optional<MacPolitur> weg, QString sprache,
                                          Abbruch abbruch = Abbruch::nie());
    // Carries out `anweisung` on the selected `text` with the stored route.
    static QCoro::Task<Bearbeitung> bearbeiten(QString text, QString anweisung, Abbruch abbruch = Abbruch::nie());

    // A reason text of the local model with the settings named as on this system.
    static QString systemeinstellungenStatt(const QString& grund);

    // The fixed system prompt of an edit, the same for every route.
    static QString bearbeitungsPrompt();
    // "ANWEISUNG: <anweisung>\n\nTEXT:\n<text>"
    static QString bearbeitungsAnfrage(const QString& text, const QString& anweisung);

    friend constexpr bool operator==(MacPolitur a, MacPolitur b) { return a.m_fall == b.m_fall; }

private:
    static QCoro::Task<Ergebnis> polierenMit(QString text, DictationMode modus, std::optional<QString> stil,
                                             std::optional<MacPolitur> weg, QString sprache, Abbruch abbruch);
    static QCoro::Task<Bearbeitung> bearbeitenMit(QString text, QString anweisung, Abbruch abbruch);
    // The rule road of a dictation whose route failed: the mode's rule polish with its style's form
    // rules (`stil` when given, else the mode's stored style), worked out away from the caller's
    // thread; the text as it was when `abbruch` comes first (nobody delivers it then).
    static QCoro::Task<QString> regelPolitur(QString text, DictationMode modus, std::optional<QString> stil,
                                             QString sprache, Abbruch abbruch);
    // The ChatGPT and own-key branches of the two dispatches.
    static QCoro::Task<Ergebnis> wolkePolieren(MacPolitur weg, QString text, DictationMode modus, QString sprache,
                                               Abbruch abbruch);
    static QCoro::Task<Bearbeitung> wolkeBearbeiten(MacPolitur weg, QString text, QString anweisung, Abbruch abbruch);
    // The local branch of the edit, with the model available: one request to the language-model
    // server under a limit of 15 s on the model's clock.
    static QCoro::Task<Bearbeitung> lokalBearbeiten(QString text, QString anweisung, Abbruch abbruch);
    // A model's answer to an edit, the same on every route (`Antwortpruefung`): without its
    // thinking, trimmed. Empty, a meta answer, cut off by its server or with a fact of the selection
    // lost or changed replaces nothing, and the message says which; the last two are logged after
    // `protokoll`. Judged on the check's own thread; a cancellation replaces nothing.
    static QCoro::Task<Bearbeitung> bearbeitungPruefen(QString text, QString anweisung, Modellantwort antwort,
                                                       QString protokoll, Abbruch abbruch);
    // The message of an edit turned down for what its answer did to the selection's facts ("zahl",
    // "negation" …, `Antwortpruefung::Befund::faktArten`): "KI hätte eine Zahl verloren oder
    // verändert — nichts ersetzt.".
    static QString faktenMeldung(const QStringList& arten);

    Fall m_fall;
};
