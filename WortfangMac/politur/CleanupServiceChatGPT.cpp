#include "politur/CleanupService.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Hintergrund.h"
#include "grund/RemoteFlags.h"
#include "politur/ChatGPTAuth.h"
#include "politur/ChatGPTCleanup.h"
#include "politur/KIAnfrage.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The ChatGPT route of the clean-up and the warm-up of the routes' connections.

using namespace Qt::StringLiterals;

QCoro::Task<KIErgebnis<QString>> CleanupService::bereinigenUeberChatGPT(QString text, DictationMode modus,
                                                                        QString sprache, Abbruch abbruch)
{
    verweigerungsMarker(sprache);
    std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> senden = [text, modus, sprache](Abbruch a) {
        return ChatGPTCleanup::bereinigen(text, promptZusaetze(modus, false, {}, sprache), a);
    };
    auto lauf = mitZeitlimit(14.0, abbruch, std::move(senden));
    const KIErgebnis<QString> antwort = co_await lauf;
    if (!antwort) {
        // Its own 14 s ran out (not the caller's cancellation): an unfinished stream.
        if (std::holds_alternative<Zeitueberschreitung>(antwort.error()))
            co_return tl::unexpected(KIFehler(ChatGPTStreamAntwort::Fehler::unvollstaendig));
        co_return antwort;
    }
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = text;
    auftrag.sprache = sprache;
    auftrag.zweck =
        modus == DictationMode::custom ? Antwortpruefung::Zweck::eigenerStil : Antwortpruefung::Zweck::politur;
    // The mode's own style sentence is what the model was told to do with the text.
    if (modus == DictationMode::custom)
        auftrag.anweisung = Einstellungen::customStyle();
    // The stream itself refuses an answer that did not end: what it gives ended normally.
    auto pruefung = Antwortpruefung::pruefenAbseits(Modellantwort{*antwort, QString()}, auftrag, abbruch);
    const std::optional<Antwortpruefung::Befund> befund = co_await pruefung;
    if (!befund)
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    if (befund->mangel != Antwortpruefung::Mangel::meta)
        co_return gepruefteAntwort(*befund);
    DiagnoseLog::schreiben(u"Cleanup (ChatGPT): Meta-Antwort erkannt — Rohtext-Fallback"_s);
    letztenFehlerMerken(QCoreApplication::translate(
        "CleanupService", "ChatGPT antwortete statt zu bereinigen — Roh-Transkript verwendet"));
    co_return tl::unexpected(KIFehler(CleanupError::refused()));
}

QList<QUrl> CleanupService::vorwaermAdressen(bool chatgptBereit, const QStringList& schluessel)
{
    QList<QUrl> adressen;
    const auto dazu = [&adressen](const QUrl& u) {
        if (!adressen.contains(u))
            adressen.append(u);
    };
    if (chatgptBereit)
        dazu(Basisadresse::mitPfad(ChatGPTCleanup::basis(), u"/backend-api/"_s));
    for (const QString& s : schluessel) {
        if (Einstellungen::istOpenAISchluessel(s))
            dazu(Basisadresse::mitPfad(KIAnfrage::openAIBasis(), u"/v1/models"_s));
        else if (Einstellungen::istGoogleSchluessel(s))
            dazu(Basisadresse::mitPfad(KIAnfrage::geminiBasis(), u"/"_s));
    }
    return adressen;
}

namespace {

struct Vorwaermlage {
    bool chatgpt = false;
    QStringList schluessel;
};

QCoro::Task<> vorwaermen()
{
    // The secret store is read off the main thread; start-up does not wait for it.
    const QFuture<Vorwaermlage> lesen = imHintergrund([] {
        return Vorwaermlage{ChatGPTAuth::hatRefreshToken() && RemoteFlags::chatgptConnect(),
                            CleanupService::aktuellerSchluessel()};
    });
    const Vorwaermlage lage = co_await lesen;
    for (const QUrl& adresse : CleanupService::vorwaermAdressen(lage.chatgpt, lage.schluessel)) {
        // Only the connection matters (name lookup, TLS); answers and failures are dropped.
        auto anfrage = CleanupService::anfrage("HEAD", QNetworkRequest(adresse), QByteArray(), Abbruch::nie(), 5000,
                                               HttpAufruf::Geheimnis::nein);
        Q_UNUSED(anfrage);
    }
}

} // namespace

void CleanupService::verbindungVorwaermen()
{
    vorwaermen();
}
