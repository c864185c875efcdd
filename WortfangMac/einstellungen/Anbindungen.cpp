#include "einstellungen/Anbindungen.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/GeheimTresor.h"
#include "grund/Hintergrund.h"
#include "grund/UserDefaults.h"
#include "grund/WebDavPasswort.h"
#include "politur/ChatGPTAuth.h"
#include "politur/LocalPolishService.h"
#include "politur/SchluesselTest.h"
#include "verlauf/Wortschatz.h"
#include "verlauf/WortschatzSync.h"

#include <QCoroFuture>
#include <QObject>

namespace {

// A run the user started may show the keyring's unlock prompt: the WebDAV password is read first
// off the window's thread with that leave, and waited for. The run itself reads it on the window's
// thread, which never asks, and finds what this read found.
QCoro::Task<> aufWunsch(QCoro::Task<> (WortschatzSync::*lauf)())
{
    QFuture<void> lesen = imEigenenFaden([] {
        const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
        if (!Einstellungen::webdavBenutzer().isEmpty())
            (void)WebDavPasswort::lesen();
    });
    co_await lesen;
    QCoro::Task<> abgleich = (WortschatzSync::shared().*lauf)();
    co_await abgleich;
}

} // namespace

Anbindungen Anbindungen::system()
{
    Anbindungen a;
    a.schluessellage = &Schluessellage::lesen;
    // Asked of the provider itself; a test still running when the tab goes finishes on its own.
    a.schluesselPruefen = [](QString schluessel) -> QCoro::Task<SchluesselPruefung> {
        auto pruefung = SchluesselTest::pruefen(std::move(schluessel), Abbruch::nie());
        const SchluesselTest::Ergebnis ergebnis = co_await pruefung;
        co_return SchluesselPruefung{ergebnis.text, int(ergebnis.ausgang)};
    };

    a.lokalesModellGrund = [] { return LocalPolishService::nichtVerfuegbarGrund(); };
    // The server is asked anew: the cached state may be up to half a minute old.
    a.lokalesModellPruefen = [] { return LocalPolishService::jetztPruefen(); };

    a.chatgptVerbunden = [] { return ChatGPTAuth::shared().isConnected(); };
    a.chatgptAnmeldeAdresse = []() -> std::optional<QUrl> {
        const QUrl adresse = ChatGPTAuth::shared().pendingAuthURL();
        if (adresse.isEmpty())
            return std::nullopt;
        return adresse;
    };
    a.chatgptStatusText = [] { return ChatGPTAuth::shared().status(); };
    a.chatgptAnmeldungStarten = [] { ChatGPTAuth::shared().anmeldungStarten(); };
    a.chatgptCodeEinloesen = [](QString eingabe) -> QCoro::Task<> {
        co_await ChatGPTAuth::shared().eingefuegtenCodeEinloesen(std::move(eingabe));
    };
    a.chatgptTrennen = []() -> QCoro::Task<bool> { co_return co_await ChatGPTAuth::shared().trennen(); };
    a.chatgptNeuLesen = [] {
        ChatGPTAuth::shared().anmeldungNeuLesen();
        QCoro::Task<> aufraeumen = ChatGPTAuth::shared().liegengebliebenesEntfernen();
    };
    a.chatgptBeobachten = [](QObject* kontext, std::function<void()> handler) {
        ChatGPTAuth& auth = ChatGPTAuth::shared();
        QObject::connect(&auth, &ChatGPTAuth::isConnectedChanged, kontext, handler);
        QObject::connect(&auth, &ChatGPTAuth::pendingAuthURLChanged, kontext, handler);
        QObject::connect(&auth, &ChatGPTAuth::statusChanged, kontext, handler);
    };

    a.begriffAufnehmen = [](QString begriff) -> std::optional<Lernhinweis> {
        const Wortschatz::Aufnahme aufnahme = Wortschatz::begriffAufnehmen(begriff, Einstellung::speicher());
        const std::optional<QString> text = Wortschatz::lernHinweisText(aufnahme, begriff.trimmed());
        if (!text)
            return std::nullopt;
        return Lernhinweis{*text, aufnahme == Wortschatz::Aufnahme::voll};
    };
    a.lokaleAenderung = [](WortschatzTeil teil) {
        WortschatzSync::shared().lokaleAenderung(teil == WortschatzTeil::ersetzungen ? WortschatzSync::Teil::ersetzungen
                                                                                     : WortschatzSync::Teil::vokabular);
    };
    // Runs on after the call returns; the sync reports its end through its properties.
    a.syncEingeschaltet = [] { QCoro::Task<> lauf = aufWunsch(&WortschatzSync::eingeschaltet); };
    a.abgleichen = [] { return aufWunsch(&WortschatzSync::abgleichen); };
    a.syncFehler = [] { return WortschatzSync::shared().letzterFehler(); };
    a.letzterAbgleich = [] { return WortschatzSync::shared().letzterAbgleich(); };
    a.syncBeobachten = [](QObject* kontext, std::function<void()> handler) {
        WortschatzSync& sync = WortschatzSync::shared();
        QObject::connect(&sync, &WortschatzSync::letzterFehlerGeaendert, kontext, handler);
        QObject::connect(&sync, &WortschatzSync::letzterAbgleichGeaendert, kontext, handler);
        QObject::connect(&sync, &WortschatzSync::istAbgleichAktivGeaendert, kontext, handler);
    };
    a.zugangGeaendert = [] { WortschatzSync::shared().zugangGeaendert(); };
    a.passwortGeaendert = [] { WortschatzSync::shared().passwortGeaendert(); };
    return a;
}
