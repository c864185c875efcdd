/*
 * Fetches a JSON document of flags and copies its values into the settings store. A fetch passes
 * the address check, the download and the parse before dokumentAnwenden touches the store, so a
 * failure in any of them leaves the old flags in place. Each flag then has its own rule for a
 * missing, empty or unchanged value. The log gets a line for changes rather than for each
 * document, since the same document is fetched again and again.
 */
#include "aktualisierung/RemoteFlagsAbruf.h"

#include "aktualisierung/Versionsvergleich.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/KleinerAbruf.h"
#include "politur/TastaturSpiegel.h"
#include "textregeln/Grapheme.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>

namespace {

// A flags document is a few hundred bytes; anything far beyond that is not one.
constexpr qint64 hoechstGroesse = 1024 * 1024;

// A missing key reads as an undefined value, which is no string, so missing, wrongly typed and
// empty entries all give nullopt and the caller keeps what is stored.
std::optional<QString> nichtLeererText(const QJsonObject& dokument, const QString& schluessel)
{
    const QJsonValue wert = dokument.value(schluessel);
    if (!wert.isString() || wert.toString().isEmpty())
        return std::nullopt;
    return wert.toString();
}

void protokollieren(const QString& schluessel, const QString& wert)
{
    DiagnoseLog::schreiben(QStringLiteral("RemoteFlags: ") + schluessel + QStringLiteral(" → ") + wert);
}

QString wahrheit(bool wert)
{
    return wert ? QStringLiteral("true") : QStringLiteral("false");
}

// `gespeichert` is the value the reader currently yields, not necessarily the raw stored text.
// When the document repeats it, nothing is written or logged.
void textUebernehmen(const QJsonObject& dokument, const QString& name, const QString& gespeichert)
{
    const std::optional<QString> neu = nichtLeererText(dokument, name);
    if (!neu || *neu == gespeichert)
        return;
    Einstellung::speicher().set(Einstellung::labs.name(name), *neu);
    protokollieren(name, *neu);
}

void transkriptionsModell(const QJsonObject& dokument)
{
    // Read before the new value is written, because the user's choice is compared with the old
    // default further down.
    const QString bisher = Einstellung::labsCloudTranscribeModel.lesen();
    const std::optional<QString> neu = nichtLeererText(dokument, QStringLiteral("cloudTranscribeModel"));
    if (!neu || *neu == bisher)
        return;
    Einstellung::labsCloudTranscribeModel.schreiben(*neu);
    protokollieren(QStringLiteral("cloudTranscribeModel"), *neu);
    // A user choice that was only the old default follows the new default.
    if (Einstellung::cloudOpenAIModel.gespeichert() == bisher) {
        // For example, with old default "a", new default "b" and a stored choice "a", the choice
        // is removed; a stored choice "c" stays.
        Einstellung::cloudOpenAIModel.entfernen();
        DiagnoseLog::schreiben(QStringLiteral("RemoteFlags: eigene Modellwahl ") + bisher +
                               QStringLiteral(" auf Default zurückgesetzt"));
    }
}

// Unlike the other texts, an empty string has a meaning here: it withdraws the replacement text. A
// missing or non-string entry changes nothing.
void instruktionen(const QJsonObject& dokument)
{
    const QJsonValue wert = dokument.value(QStringLiteral("chatgptInstructions"));
    if (!wert.isString())
        return;
    const QString text = wert.toString();
    const std::optional<QString> gespeichert = RemoteFlags::chatgptInstructions();
    if (text.isEmpty()) {
        // Only a text that is really stored is removed and logged, so repeated fetches of an empty
        // entry stay quiet.
        if (gespeichert) {
            Einstellung::labsChatgptInstructions.entfernen();
            DiagnoseLog::schreiben(QStringLiteral("RemoteFlags: chatgptInstructions → eingebaute Instruktion"));
        }
        return;
    }
    // An empty optional never equals a text, so the first replacement always gets through.
    if (gespeichert == text)
        return;
    Einstellung::labsChatgptInstructions.schreiben(text);
    // The text itself never goes into the log.
    DiagnoseLog::schreiben(QStringLiteral("RemoteFlags: chatgptInstructions → Ersatztext (") +
                           QString::number(Grapheme::anzahl(text)) + QStringLiteral(" Zeichen)"));
}

// A missing or non-boolean entry means off here, where the other flags keep their stored value;
// even an empty JSON object switches it off.
void monetarisierungUebernehmen(const QJsonObject& dokument, const QString& eigeneVersion)
{
    const std::optional<QString> fassung = nichtLeererText(dokument, QStringLiteral("monetarisierungFassung"));
    // On only if the named version is not after the running one. "2.4" against own "2.10" compares
    // 4 with 10, gives -1 and allows it; against own "2.3" it gives 1 and the flag stays off.
    const bool an = dokument.value(QStringLiteral("monetarisierung")).toBool(false) && fassung &&
                    Versionsvergleich::vergleichen(*fassung, eigeneVersion) <= 0;
    if (an != RemoteFlags::monetarisierung()) {
        Einstellung::labsMonetarisierung.schreiben(an);
        protokollieren(QStringLiteral("monetarisierung"), wahrheit(an));
    }
    // These two steps run for each document, whether or not the flag changed, and after the flag
    // itself has been stored.
    Einstellungen::modusKennungenMigrieren();
    Einstellung::kontingentVerkauf.schreiben(an);
}

void verbindung(const QJsonObject& dokument, const std::function<void()>& spiegelSchreiben)
{
    const QJsonValue wert = dokument.value(QStringLiteral("chatgptConnect"));
    if (!wert.isBool())
        return;
    // The effective value before the write. The new one is stored even when equal, but only a real
    // change is logged and passed to the mirror.
    const bool vorher = RemoteFlags::chatgptConnect();
    Einstellung::labsChatgptConnect.schreiben(wert.toBool());
    if (wert.toBool() == vorher)
        return;
    protokollieren(QStringLiteral("chatgptConnect"), wahrheit(wert.toBool()));
    // The callback may be empty, and calling an empty std::function throws.
    if (spiegelSchreiben)
        spiegelSchreiben();
}

bool istErlaubt(const RemoteFlags::Abruf& abruf)
{
    if (!abruf.adresse.isValid() || abruf.adresse.host().isEmpty())
        return false;
    const QString schema = abruf.adresse.scheme();
    return schema == QLatin1String("https") || (abruf.httpFuerTestErlaubt && schema == QLatin1String("http"));
}

} // namespace

namespace RemoteFlags {

// The connection flag comes last, so a mirror rewrite it triggers happens after the other flags
// have been stored.
void dokumentAnwenden(const QJsonObject& dokument, const QString& eigeneVersion,
                      const std::function<void()>& spiegelSchreiben)
{
    textUebernehmen(dokument, QStringLiteral("chatgptModel"), chatgptModel());
    transkriptionsModell(dokument);
    textUebernehmen(dokument, QStringLiteral("elevenScribeModel"), elevenScribeModel());
    instruktionen(dokument);
    monetarisierungUebernehmen(dokument, eigeneVersion);
    // Compared with the effective value, so an unknown effort stored earlier reads as "none".
    textUebernehmen(dokument, QStringLiteral("cleanupReasoningEffort"), cleanupReasoningEffort());
    verbindung(dokument, spiegelSchreiben);
}

std::optional<Abruf> standardAbruf()
{
    // Shared by both messages below and atomic, so one process logs at most one of them, even with
    // calls from several threads.
    static std::atomic_flag gemeldet = ATOMIC_FLAG_INIT;
    QString basis = QStringLiteral(WORTFANG_WEBSEITE).trimmed();
    // Avoids a doubled slash: "x//" becomes "x" and then "x/labs.json". A base made only of
    // slashes ends up empty and counts as no site.
    while (basis.endsWith(u'/'))
        basis.chop(1);
    if (basis.isEmpty()) {
        if (!gemeldet.test_and_set())
            DiagnoseLog::schreiben(QStringLiteral("RemoteFlags: keine Webseite eingestellt — kein Abruf"));
        return std::nullopt;
    }
    Abruf abruf;
    abruf.adresse = QUrl(basis + QStringLiteral("/labs.json"), QUrl::StrictMode);
    abruf.eigeneVersion = QStringLiteral(WORTFANG_VERSION);
    abruf.spiegelSchreiben = [] {
        // The mirror belongs to the main thread; a fetch elsewhere waits there until it is written.
        QCoreApplication* anwendung = QCoreApplication::instance();
        // On the main thread the call must be direct, since a blocking queued call to the own
        // thread would deadlock. From another thread it returns only once the main thread's event
        // loop has handled it.
        if (!anwendung || QThread::currentThread() == anwendung->thread())
            Einstellungen::tastaturSpiegelSchreiben();
        else
            QMetaObject::invokeMethod(
                anwendung, [] { Einstellungen::tastaturSpiegelSchreiben(); }, Qt::BlockingQueuedConnection);
    };
    // The http exception is left at false here, so only https gets through.
    if (!istErlaubt(abruf)) {
        if (!gemeldet.test_and_set())
            DiagnoseLog::schreiben(QStringLiteral("RemoteFlags: Webseite ist keine https-Adresse — kein Abruf"));
        return std::nullopt;
    }
    return abruf;
}

QCoro::Task<> abrufen()
{
    std::optional<Abruf> abruf = standardAbruf();
    if (!abruf)
        co_return;
    co_await abrufen(std::move(*abruf));
}

// Taken by value so that the address, version and callback live in the coroutine frame across the
// suspension below.
QCoro::Task<> abrufen(Abruf abruf)
{
    if (!istErlaubt(abruf))
        co_return;

    const auto daten = co_await KleinerAbruf::holen(abruf.adresse, abruf.zeitlimit, hoechstGroesse);
    if (!daten)
        co_return;
    QJsonParseError fehler{};
    const QJsonDocument dokument = QJsonDocument::fromJson(*daten, &fehler);
    // A valid JSON array or a lone value is refused too; nothing has been stored up to this point.
    if (fehler.error != QJsonParseError::NoError || !dokument.isObject())
        co_return;
    dokumentAnwenden(dokument.object(), abruf.eigeneVersion, abruf.spiegelSchreiben);
}

} // namespace RemoteFlags
