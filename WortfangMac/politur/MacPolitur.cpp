#include "politur/MacPolitur.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/RemoteFlags.h"
#include "grund/UserDefaults.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTAuth.h"
#include "politur/CleanupService.h"
#include "politur/LocalPolishService.h"
#include "textregeln/StilVorgabe.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MacPolitur", text);
}

// Why the local model is unavailable, with the settings named as on this system; none when the
// model gives no reason.
std::optional<QString> lokalerGrund()
{
    const std::optional<QString> grund = LocalPolishService::nichtVerfuegbarGrund();
    if (!grund)
        return std::nullopt;
    return MacPolitur::systemeinstellungenStatt(*grund);
}

} // namespace

QString MacPolitur::kennung() const
{
    switch (m_fall) {
    case fmLokal:
        return QStringLiteral("fm");
    case chatgpt:
        return QStringLiteral("chatgpt");
    case byoKey:
        return QStringLiteral("key");
    }
    return QStringLiteral("fm");
}

QString MacPolitur::label() const
{
    switch (m_fall) {
    case fmLokal:
        return tr("Lokales Sprachmodell");
    case chatgpt:
        return tr("ChatGPT-Abo");
    case byoKey:
        return tr("Eigener Schlüssel");
    }
    return QString();
}

const std::array<MacPolitur, 3>& MacPolitur::alle()
{
    static const std::array<MacPolitur, 3> liste{fmLokal, chatgpt, byoKey};
    return liste;
}

std::optional<MacPolitur> MacPolitur::aus(const QString& kennung)
{
    for (const MacPolitur w : alle()) {
        if (w.kennung() == kennung)
            return w;
    }
    return std::nullopt;
}

MacPolitur MacPolitur::aktuell()
{
    return aus(Einstellung::macPolitur.lesen()).value_or(fmLokal);
}

void MacPolitur::setzen(MacPolitur weg)
{
    Einstellung::macPolitur.schreiben(weg.kennung());
}

std::optional<MacPolitur::Hindernis> MacPolitur::hindernis(MacPolitur weg)
{
    switch (weg.fall()) {
    case fmLokal:
        if (LocalPolishService::istVerfuegbar())
            return std::nullopt;
        return Hindernis{Hindernis::Art::lokalesModell, LocalPolishService::kurzstatus()};
    case chatgpt: {
        if (!RemoteFlags::chatgptConnect())
            return Hindernis{Hindernis::Art::chatgptNichtVerbunden, std::nullopt};
        const ChatGPTAnmeldedaten::Stand stand = ChatGPTAnmeldedaten::stand();
        if (stand == ChatGPTAnmeldedaten::Stand::verbunden)
            return std::nullopt;
        if (stand == ChatGPTAnmeldedaten::Stand::unbekannt)
            return Hindernis{Hindernis::Art::schluesselbundGesperrt,
                             tr("Schlüsselbund gesperrt (ChatGPT-Anmeldung nicht lesbar)")};
        return Hindernis{Hindernis::Art::chatgptNichtVerbunden, std::nullopt};
    }
    case byoKey:
        if (!CleanupService::aktuellerSchluessel().isEmpty())
            return std::nullopt;
        // A locked keyring may hide the key: it is not missing.
        if (CleanupService::schluesselUnlesbar())
            return Hindernis{Hindernis::Art::schluesselbundGesperrt,
                             tr("Schlüsselbund gesperrt (API-Schlüssel nicht lesbar)")};
        return Hindernis{Hindernis::Art::keinSchluessel, std::nullopt};
    }
    return std::nullopt;
}

QString MacPolitur::systemeinstellungenStatt(const QString& grund)
{
    QString t = grund;
    t.replace(tr("iOS-Einstellungen"), tr("Systemeinstellungen"));
    return t;
}

// Plain functions in front of the coroutines: g++ 12 destroys temporaries of a coroutine's default
// arguments twice.
QCoro::Task<MacPolitur::Ergebnis> MacPolitur::polieren(QString text, DictationMode modus, std::optional<QString> stil,
                                                       std::optional<MacPolitur> weg, QString sprache, Abbruch abbruch)
{
    return polierenMit(std::move(text), modus, std::move(stil), weg, std::move(sprache), std::move(abbruch));
}

QCoro::Task<MacPolitur::Bearbeitung> MacPolitur::bearbeiten(QString text, QString anweisung, Abbruch abbruch)
{
    return bearbeitenMit(std::move(text), std::move(anweisung), std::move(abbruch));
}

QCoro::Task<MacPolitur::Ergebnis> MacPolitur::polierenMit(QString text, DictationMode modus,
                                                          std::optional<QString> stil, std::optional<MacPolitur> weg,
                                                          QString sprache, Abbruch abbruch)
{
    // The style replaces the mode's stored one on the local route only.
    if (modus == DictationMode::raw || text.isEmpty())
        co_return Ergebnis{text, false, std::nullopt};
    const MacPolitur route = weg.value_or(aktuell());
    switch (route.fall()) {
    case fmLokal: {
        // The local route runs its own time limits and rule road: without a usable model, or when the
        // model fails, the text comes back polished by the rules. No server set up is the usual
        // state and worth no message; one that is set up but cannot answer says why, also when it
        // went away during this very polish.
        const bool modellVersucht = LocalPolishService::modellVersuchen();
        auto lokal = LocalPolishService::polieren(text, modus, 10.0, sprache, stil, abbruch);
        const LocalPolishService::Ergebnis e = co_await lokal;
        if (e.poliert)
            co_return Ergebnis{e.text, true, std::nullopt};
        const std::optional<QString> status = LocalPolishService::rueckfallStatus();
        if (modellVersucht && !status)
            co_return Ergebnis{e.text, false, tr("KI-Politur auf dem Gerät fehlgeschlagen — nur Regeln angewendet")};
        if (!status)
            co_return Ergebnis{e.text, false, std::nullopt};
        co_return Ergebnis{e.text, false, formatiert(tr("%1$@ — nur Regeln angewendet"), {*status})};
    }
    case chatgpt:
    case byoKey:
        break;
    }
    auto wolke = wolkePolieren(route, text, modus, sprache, abbruch);
    Ergebnis e = co_await wolke;
    // Every route falls back the same way: a failed model still leaves the German rules (spoken
    // punctuation, sentence starts, the mode's layout and form rules), never the raw words.
    if (!e.poliert) {
        auto regeln = regelPolitur(text, modus, stil, sprache, abbruch);
        e.text = co_await regeln;
    }
    co_return e;
}

QCoro::Task<QString> MacPolitur::regelPolitur(QString text, DictationMode modus, std::optional<QString> stil,
                                              QString sprache, Abbruch abbruch)
{
    auto vorgabe = std::make_shared<const StilVorgabe>(stil ? *stil : Einstellungen::stilText(modus));
    auto regeln = LocalPolishService::regelPoliturAbseits(text, modus, sprache, std::move(vorgabe), abbruch);
    co_return (co_await regeln).value_or(text);
}

QCoro::Task<MacPolitur::Bearbeitung> MacPolitur::bearbeitenMit(QString text, QString anweisung, Abbruch abbruch)
{
    if (text.isEmpty() || anweisung.isEmpty())
        co_return Bearbeitung{text, false, tr("Keine Anweisung verstanden — nichts ersetzt.")};
    const MacPolitur route = aktuell();
    switch (route.fall()) {
    case fmLokal: {
        // The rule road cannot carry out an instruction: without a model there is nothing to ask.
        if (!LocalPolishService::istVerfuegbar())
            co_return Bearbeitung{text, false, lokalerGrund()};
        auto lokal = lokalBearbeiten(text, anweisung, abbruch);
        co_return co_await lokal;
    }
    case chatgpt:
    case byoKey:
        break;
    }
    auto wolke = wolkeBearbeiten(route, text, anweisung, abbruch);
    co_return co_await wolke;
}
