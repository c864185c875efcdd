#include "grund/HttpAufruf.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Entpacken.h"
#include "grund/Feierabend.h"
#include "grund/Warten.h"
#include "grund/linux/SofortSenden.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>

#include <algorithm>
#include <memory>
#include <optional>

namespace HttpAufruf {

namespace {

const char* const umgeleitetMerkmal = "wortfangUmleitungVerweigert";
// Set with it when the refused redirect led back to an address of the same request, or was one
// too many in a row, rather than to a forbidden address.
const char* const schleifenMerkmal = "wortfangUmleitungenOhneEnde";
enum class Schleife { keine, imKreis, zuViele };
// Redirects followed in a row. Qt 6.4 loses track of a second one: it sends the request again
// and again and ends with a made-up status ("HTTP 100", no body, no error), or, for a request
// with a body, with an unknown network error. So a second redirect, or one back to where the
// request has been, ends it here as what it is; Qt is allowed one more, so that its own end never
// comes first.
constexpr int hoechstUmleitungen = 1;
// The status of a 301, 302 or 303 that was not followed because it would have changed the method.
const char* const unbefolgtMerkmal = "wortfangUmleitungUnbefolgt";
// What Qt's network thread may read ahead for one reply; the reader takes it on every readyRead.
constexpr qint64 vorausLesen = 64 * 1024;

Fehler abgebrochen()
{
    return Fehler{Fehlerart::abgebrochen, QStringLiteral("Abgebrochen")};
}

Fehler zuGross(qint64 grenze)
{
    return Fehler{Fehlerart::zuGross, QStringLiteral("Antwort größer als ") + groesseText(grenze)};
}

// The body of one reply, taken as it arrives. It never holds more than `grenze` bytes: an answer
// that announces more, or brings more, aborts the reply before the bytes past the cap are read.
struct Koerper {
    qint64 grenze = 0;
    bool ohneKoerper = false; // HEAD: the announced length is the resource's, no body comes
    QByteArray daten;
    bool zuGross = false;

    void nehmen(QNetworkReply* r)
    {
        if (zuGross)
            return;
        const QVariant laenge = r->header(QNetworkRequest::ContentLengthHeader);
        const qint64 angekuendigt = laenge.isValid() && !ohneKoerper ? laenge.toLongLong() : -1;
        const qint64 verfuegbar = r->bytesAvailable();
        if (angekuendigt > grenze || daten.size() + verfuegbar > grenze) {
            zuGross = true;
            r->abort();
            return;
        }
        if (verfuegbar <= 0)
            return;
        // Room for the whole body at once, the announced length or else the cap: memory the body
        // does not fill is never touched, and a body that grows is never copied to a larger block
        // (which would hold it twice for a moment). Then straight into it, one copy.
        const qsizetype bisher = daten.size();
        if (daten.capacity() == 0)
            daten.reserve(angekuendigt >= 0 ? angekuendigt : grenze);
        daten.resize(bisher + verfuegbar);
        const qint64 gelesen = r->read(daten.data() + bisher, verfuegbar);
        daten.resize(bisher + std::max<qint64>(gelesen, 0));
    }
};

// Whether the request only reads (a GET or HEAD): Qt sends it on through a 301, 302 or 303 as a
// GET, which loses nothing it carried.
bool liestNur(const QNetworkReply* antwort)
{
    switch (antwort->operation()) {
    case QNetworkAccessManager::GetOperation:
    case QNetworkAccessManager::HeadOperation:
        return true;
    case QNetworkAccessManager::CustomOperation: {
        const QByteArray methode = antwort->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        return methode == "GET" || methode == "HEAD";
    }
    default:
        return false;
    }
}

} // namespace

QByteArray Antwort::kopf(const QByteArray& name) const
{
    for (const auto& [n, w] : kopfzeilen)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return {};
}

QString Antwort::fuerLog() const
{
    return DiagnoseLog::antwortFuerLog(koerper, kopf("Content-Type"));
}

bool umleitungErlaubt(const QUrl& von, const QUrl& nach, Geheimnis geheimnis)
{
    if (!nach.isValid())
        return false;
    if (geheimnis == Geheimnis::ja)
        return Basisadresse::gleicherUrsprung(von, nach) && Basisadresse::zulaessig(nach);
    const bool selberRechner = nach.host().compare(von.host(), Qt::CaseInsensitive) == 0;
    if (nach.scheme() == QLatin1String("https"))
        return true;
    // Plain http only where it started, and only on this machine: a local server's redirect must
    // not carry the request's body (dictated text) into the network unencrypted.
    return nach.scheme() == QLatin1String("http") && von.scheme() == QLatin1String("http") && selberRechner &&
           Basisadresse::zulaessig(nach);
}

QString groesseText(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    if (bytes >= mib && bytes % mib == 0)
        return QString::number(bytes / mib) + QStringLiteral(" MiB");
    if (bytes >= kib && bytes % kib == 0)
        return QString::number(bytes / kib) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" Bytes");
}

QNetworkAccessManager* neueSitzung()
{
    auto* m = new QNetworkAccessManager(QCoreApplication::instance());
    m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m->setAutoDeleteReplies(false);
    // Every connection of the process sends at once (`SofortSenden`); a build that lost that would
    // add up to 40 ms to each request on a reused connection, and the log says why.
    if (!SofortSenden::wirksam())
        DiagnoseLog::schreiben(QStringLiteral("Netz: Verbindungen senden nicht sofort (TCP_NODELAY fehlt)"));
    return m;
}

void absichern(QNetworkRequest& anfrage, Geheimnis)
{
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    anfrage.setMaximumRedirectsAllowed(hoechstUmleitungen + 1);
}

void umleitungenPruefen(QNetworkReply* antwort, Geheimnis geheimnis)
{
    // Qt already shows the target as the reply's address when it asks; the hop starts at the
    // address followed last, which this keeps.
    auto besucht = std::make_shared<QList<QUrl>>(QList<QUrl>{antwort->request().url().adjusted(QUrl::RemoveFragment)});
    const bool liest = liestNur(antwort);
    QObject::connect(antwort, &QNetworkReply::redirected, antwort,
                     [antwort, geheimnis, besucht, liest](const QUrl& ziel) {
                         const QUrl nach = besucht->last().resolved(ziel).adjusted(QUrl::RemoveFragment);
                         Schleife schleife = Schleife::keine;
                         if (besucht->contains(nach))
                             schleife = Schleife::imKreis;
                         else if (besucht->size() > hoechstUmleitungen)
                             schleife = Schleife::zuViele;
                         if (schleife != Schleife::keine || !umleitungErlaubt(besucht->last(), nach, geheimnis)) {
                             antwort->setProperty(umgeleitetMerkmal, true);
                             antwort->setProperty(schleifenMerkmal, int(schleife));
                             antwort->abort();
                             return;
                         }
                         const int status = antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (!liest && status != 307 && status != 308) {
                             antwort->setProperty(unbefolgtMerkmal, status);
                             antwort->abort();
                             return;
                         }
                         besucht->append(nach);
                         Q_EMIT antwort->redirectAllowed();
                     });
}

bool umgeleitet(const QNetworkReply* antwort)
{
    return antwort->property(umgeleitetMerkmal).toBool();
}

QString umleitungsText(const QNetworkReply* antwort)
{
    switch (Schleife(antwort->property(schleifenMerkmal).toInt())) {
    case Schleife::imKreis:
        return QStringLiteral("Umleitung im Kreis — nicht weiter gefolgt");
    case Schleife::zuViele:
        return QStringLiteral("Mehr als eine Umleitung hintereinander — nicht weiter gefolgt");
    case Schleife::keine:
        break;
    }
    return QStringLiteral("Umleitung an eine andere Adresse verweigert");
}

void pufferBegrenzen(QNetworkReply* antwort)
{
    // Qt hands the limit to its network thread only once that thread holds the reply's request:
    // told before, the limit is lost, and the answer then streams in at the network's speed. So it
    // is told again from the event loop right after the request was handed over (it then reaches
    // the network thread just behind the request, which matters on a reused connection, where no
    // socket starts), when the request went out, when a new connection starts, when the body
    // starts going out and with the answer's head; telling it again changes nothing.
    const auto begrenzen = [antwort] { antwort->setReadBufferSize(vorausLesen); };
    begrenzen();
    QMetaObject::invokeMethod(antwort, begrenzen, Qt::QueuedConnection);
    QObject::connect(antwort, &QNetworkReply::requestSent, antwort, begrenzen);
    QObject::connect(antwort, &QNetworkReply::socketStartedConnecting, antwort, begrenzen);
    QObject::connect(antwort, &QNetworkReply::uploadProgress, antwort, begrenzen);
    QObject::connect(antwort, &QNetworkReply::metaDataChanged, antwort, begrenzen);
}

void netzwartenMessen(QNetworkReply* antwort, std::shared_ptr<Netzwarten> netzwarten)
{
    using Zeit = std::chrono::steady_clock;
    // The first sign that bytes went out: upload progress for a body, else the request sent.
    auto erstesByte = std::make_shared<std::optional<Zeit::time_point>>();
    const auto gesendet = [erstesByte] {
        if (!*erstesByte)
            *erstesByte = Zeit::now();
    };
    QObject::connect(antwort, &QNetworkReply::uploadProgress, antwort, [gesendet](qint64 bytes, qint64) {
        if (bytes > 0)
            gesendet();
    });
    QObject::connect(antwort, &QNetworkReply::requestSent, antwort, gesendet);
    QObject::connect(antwort, &QNetworkReply::finished, antwort, [erstesByte, netzwarten] {
        if (*erstesByte)
            netzwarten->dauer += Zeit::now() - **erstesByte;
    });
}

QCoro::Task<bool> abwarten(QPointer<QNetworkReply> antwort)
{
    if (!antwort)
        co_return false;
    if (antwort->isFinished())
        co_return true;
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(antwort, [r = antwort.data()] { r->abort(); });
    Zielsignal ende;
    QObject::connect(antwort.data(), &QNetworkReply::finished, &ende, [&ende] { ende.melden(1); });
    QObject::connect(antwort.data(), &QObject::destroyed, &ende, [&ende] { ende.melden(0); });
    const int wie = co_await qCoro(&ende, &Zielsignal::fertig);
    Feierabend::abbruch().loesen(endeId);
    // The wait resumes a turn of the event loop after `finished`; the manager may have taken the
    // reply with it in between.
    co_return wie == 1 && !antwort.isNull();
}

QCoro::Task<tl::expected<Antwort, Fehler>> senden(QNetworkAccessManager& netz, QByteArray methode,
                                                  QNetworkRequest anfrage, QByteArray koerper, Abbruch abbruch,
                                                  Optionen optionen)
{
    if (abbruch.abgebrochen())
        co_return tl::unexpected(abgebrochen());
    anfrage.setTransferTimeout(optionen.transferZeitlimitMs);
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    anfrage.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    absichern(anfrage, optionen.geheimnis);
    QPointer<QNetworkReply> antwort = netz.sendCustomRequest(anfrage, methode, koerper);
    const auto besitz = besitzen(antwort);
    umleitungenPruefen(antwort, optionen.geheimnis);
    pufferBegrenzen(antwort);
    if (optionen.netzwarten)
        netzwartenMessen(antwort, optionen.netzwarten);
    auto gelesen = std::make_shared<Koerper>();
    gelesen->grenze = optionen.hoechstGroesse;
    gelesen->ohneKoerper = methode == "HEAD";
    QNetworkReply* r = antwort.data();
    // The announced length is judged before the first byte of the body.
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, gelesen] { gelesen->nehmen(r); });
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, gelesen] { gelesen->nehmen(r); });
    QObject::connect(r, &QNetworkReply::redirected, r, [gelesen] { gelesen->daten.clear(); });
    // A handshake that fails after the certificate was refused: told as that, not as the network.
    auto zertifikatAbgelehnt = std::make_shared<bool>(false);
    QObject::connect(r, &QNetworkReply::sslErrors, r, [zertifikatAbgelehnt](const QList<QSslError>& fehler) {
        *zertifikatAbgelehnt = !fehler.isEmpty();
    });
    const quint64 id = abbruch.beiAbbruch(antwort, [r] { r->abort(); });
    const bool beendet = co_await abwarten(antwort);
    abbruch.loesen(id);
    if (!beendet)
        co_return tl::unexpected(abgebrochen());

    if (umgeleitet(antwort))
        co_return tl::unexpected(Fehler{Fehlerart::umleitung, umleitungsText(antwort)});
    if (gelesen->zuGross)
        co_return tl::unexpected(zuGross(optionen.hoechstGroesse));
    if (abbruch.abgebrochen())
        co_return tl::unexpected(abgebrochen());
    if (const int umleitung = antwort->property(unbefolgtMerkmal).toInt(); umleitung > 0) {
        Antwort a;
        a.status = umleitung;
        for (const auto& paar : antwort->rawHeaderPairs())
            a.kopfzeilen.append(paar);
        co_return a;
    }
    const QVariant status = antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's own (refused, dropped mid-body, timed out, TLS): the
    // answer is not whole, whatever its status line said.
    const int fehler = int(antwort->error());
    if (!status.isValid() || (fehler > 0 && fehler < 100)) {
        const bool keineVerbindung = antwort->error() == QNetworkReply::ConnectionRefusedError ||
                                     antwort->error() == QNetworkReply::HostNotFoundError;
        const bool schonDaten = status.isValid() || !gelesen->daten.isEmpty();
        // Qt tells its own transfer limit as a cancel; the program's end is the only other party
        // that aborts the reply without the caller's token.
        const bool zeitUm =
            antwort->error() == QNetworkReply::OperationCanceledError && !Feierabend::abbruch().abgebrochen();
        Netzursache::Art ursache = Netzursache::einordnen(antwort->error(), schonDaten);
        if (zeitUm)
            ursache = Netzursache::Art::zeitUeberschritten;
        else if (antwort->error() == QNetworkReply::SslHandshakeFailedError && *zertifikatAbgelehnt)
            ursache = Netzursache::Art::zertifikatAbgelehnt;
        co_return tl::unexpected(Fehler{Fehlerart::netz, antwort->errorString(), keineVerbindung, ursache});
    }
    gelesen->nehmen(antwort);
    if (gelesen->zuGross)
        co_return tl::unexpected(zuGross(optionen.hoechstGroesse));
    Antwort a;
    a.status = status.toInt();
    a.koerper = std::move(gelesen->daten);
    for (const auto& paar : antwort->rawHeaderPairs())
        a.kopfzeilen.append(paar);
    // Qt unpacks an answer only where it asked for packing itself. A caller that names its own
    // Accept-Encoding (the record as stored: "identity") and gets a packed answer all the same has
    // it unpacked here, within the same cap. One that does not unpack goes on as it came; its
    // Content-Encoding says why it does not read.
    if (anfrage.hasRawHeader("Accept-Encoding")) {
        Entpacken::Ergebnis entpackt =
            Entpacken::koerper(a.koerper, a.kopf("Content-Encoding"), optionen.hoechstGroesse);
        if (entpackt.ausgang == Entpacken::Ausgang::zuGross)
            co_return tl::unexpected(zuGross(optionen.hoechstGroesse));
        if (entpackt.ausgang == Entpacken::Ausgang::gelesen)
            a.koerper = std::move(entpackt.daten);
    }
    co_return a;
}

} // namespace HttpAufruf
