#include "einstellungen/Anbindungen.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "politur/ChatGPTAuth.h"
#include "politur/LocalPolishService.h"
#include "verlauf/WortschatzSync.h"

#include <QCoreApplication>
#include <QObject>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Anbindungen", text);
}

// The checks a key passes before any provider is asked: empty, and not one of the three forms.
std::optional<SchluesselPruefung> formPruefen(const QString& schluessel)
{
    if (schluessel.isEmpty())
        return SchluesselPruefung{tr("Kein Schlüssel eingetragen."), 2};
    if (!Einstellungen::istOpenAISchluessel(schluessel) && !Einstellungen::istElevenLabsSchluessel(schluessel) &&
        !Einstellungen::istGoogleSchluessel(schluessel))
        return SchluesselPruefung{
            tr("Unbekanntes Format — erwartet sk-… (OpenAI), AIza… (Gemini) oder sk_… (ElevenLabs)."), 2};
    return std::nullopt;
}

// The ChatGPT login of this build knows only whether tokens are stored; the sign-in itself comes
// with the ChatGPT route.
std::optional<QString>& chatgptStatus()
{
    static std::optional<QString> text;
    return text;
}

} // namespace

Anbindungen Anbindungen::system()
{
    Anbindungen a;
    a.schluessellage = &Schluessellage::lesen;
    a.schluesselPruefen = [](QString schluessel) -> QCoro::Task<SchluesselPruefung> {
        const QString s = schluessel.trimmed();
        if (const std::optional<SchluesselPruefung> form = formPruefen(s))
            co_return *form;
        co_return SchluesselPruefung{tr("Gesichert — die Prüfung beim Anbieter fehlt dieser Ausgabe noch."), 1};
    };

    a.lokalesModellGrund = [] { return LocalPolishService::nichtVerfuegbarGrund(); };
    a.lokalesModellPruefen = []() -> QCoro::Task<std::optional<QString>> {
        co_return LocalPolishService::nichtVerfuegbarGrund();
    };

    a.chatgptVerbunden = [] { return ChatGPTAuth::hatRefreshToken(); };
    a.chatgptAnmeldeAdresse = []() -> std::optional<QUrl> { return std::nullopt; };
    a.chatgptStatusText = [] { return chatgptStatus(); };
    a.chatgptAnmeldungStarten = [] {
        DiagnoseLog::schreiben(QStringLiteral("ChatGPT-Auth: Anmeldung in dieser Ausgabe nicht verfügbar"));
        chatgptStatus() = tr("Die Anmeldung mit ChatGPT fehlt dieser Ausgabe noch.");
    };
    a.chatgptCodeEinloesen = [](QString) -> QCoro::Task<> { co_return; };
    a.chatgptGetrennt = [] {};
    a.chatgptBeobachten = [](QObject*, std::function<void()>) {};

    a.begriffAufnehmen = [](QString) -> std::optional<Lernhinweis> { return std::nullopt; };
    a.lokaleAenderung = [](WortschatzTeil) {};
    a.syncEingeschaltet = [] { WortschatzSync::shared().synchronisieren(); };
    a.abgleichen = []() -> QCoro::Task<> {
        WortschatzSync::shared().synchronisieren();
        co_return;
    };
    a.syncFehler = []() -> std::optional<QString> { return std::nullopt; };
    a.letzterAbgleich = []() -> std::optional<QDateTime> { return std::nullopt; };
    a.syncBeobachten = [](QObject*, std::function<void()>) {};
    return a;
}
