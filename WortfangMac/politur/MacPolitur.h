#pragma once

#include "grund/Abbruch.h"
#include "grund/DictationMode.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <optional>

// The polish route of a dictation, stored under "macPolitur" as "fm" (the local language model),
// "chatgpt" (the ChatGPT login) or "key" (the user's own key); and the two dispatches that send a
// text through the route: polishing a dictation and editing a selection by a spoken instruction.
// Both never fail: a route that cannot run gives the fallback text with a German message.
//
// The local route polishes with the language-model server on the user's machine when one is set
// up and answers; without one, or when it fails, it polishes by the text rules (sentence rules,
// e-mail layout, the mode's style form rules). The other two routes are not connected in this
// build and hand the text back as dictated.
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

    // Whether the route is ready now: the local model available; a ChatGPT refresh token stored and
    // the route allowed by the remote flag; a usable key stored.
    static bool bereit(MacPolitur weg);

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
    // passes one); `weg` none: the stored route. The raw mode and an empty text come back unchanged.
    static QCoro::Task<Ergebnis> polieren(QString text, DictationMode modus, std::optional<QString> stil,
                                          std::optional<MacPolitur> weg, QString sprache,
                                          Abbruch abbruch = Abbruch::nie());
    // Carries out `anweisung` on the selected `text` with the stored route.
    static QCoro::Task<Bearbeitung> bearbeiten(QString text, QString anweisung, Abbruch abbruch = Abbruch::nie());

    // A reason text of the local model with the settings named as on this system.
    static QString systemeinstellungenStatt(const QString& grund);

    friend constexpr bool operator==(MacPolitur a, MacPolitur b) { return a.m_fall == b.m_fall; }

private:
    Fall m_fall;
};
