/*
 * Keeps one vocabulary record as a file in a WebDAV folder and guards it against lost updates with
 * ETags. A read delivers the record together with the tag of its version; a save sends that tag
 * back as a condition, and the server refuses it if the file has changed since. Every public
 * request starts with ziel(), which turns the settings into a folder and a login, and passes
 * through senden(), which adds the deadline, cancelling and the translation of transport errors.
 * HTTP statuses are judged by the callers.
 */
#include "verlauf/linux/WebDavWolke.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/HttpAufruf.h"
#include "grund/Keychain.h"
#include "grund/Netzursache.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "grund/WebDavPasswort.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QXmlStreamReader>

using Fehler = WortschatzWolke::Fehler;
using Fehlerart = WortschatzWolke::Fehlerart;

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("WebDavWolke", text);
}

Fehler fehler(Fehlerart art, QString beschreibung)
{
    return Fehler{art, std::move(beschreibung), std::nullopt};
}

// Where a redirect points, for the user to enter if the folder moved: the folder (not the record
// file in it), without user, query or fragment; none unless it is an http(s) address.
std::optional<QString> umleitungsZiel(const HttpAufruf::Antwort& antwort, const QUrl& anfrage)
{
    const QByteArray ort = antwort.kopf("Location");
    if (ort.isEmpty())
        return std::nullopt;
    // Location may be relative: "/neu/" is resolved against the address of the request and so
    // gains its scheme and host.
    QUrl ziel = anfrage.resolved(QUrl::fromEncoded(ort.trimmed()));
    if (!ziel.isValid() || ziel.host().isEmpty() || (ziel.scheme() != u"https" && ziel.scheme() != u"http"))
        return std::nullopt;
    ziel = ziel.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QString datei = WortschatzDatensatz::dateiName();
    // Only the file name is cut, and the slash before it stays: "/dav/" plus the name becomes
    // "/dav/" again.
    if (ziel.path().endsWith(u'/' + datei))
        ziel.setPath(ziel.path().chopped(datei.size()));
    return ziel.toString();
}

// An answer the sync cannot use, named for the user. A redirect names where it points.
Fehler statusFehler(const HttpAufruf::Antwort& antwort, const QUrl& anfrage)
{
    const int status = antwort.status;
    if (status >= 300 && status < 400) {
        // Both values go in through one arg() call. In chained calls a percent sequence in the
        // address could be taken for a place marker. Without a usable target the generic redirect
        // text further down applies.
        if (const std::optional<QString> ziel = umleitungsZiel(antwort, anfrage))
            return fehler(
                Fehlerart::server,
                uebersetzt("Der WebDAV-Server leitet die Anfrage nach „%2“ um (HTTP %1) — nicht gefolgt. Ist der "
                           "Ordner umgezogen, diese Adresse im Tab „Wortschatz“ eintragen.")
                    .arg(QString::number(status), *ziel));
    }
    if (status == 401)
        return fehler(Fehlerart::nichtAngemeldet, uebersetzt("Der WebDAV-Server lehnt die Anmeldung ab (HTTP 401)"));
    if (status == 403)
        return fehler(Fehlerart::server, uebersetzt("Zugriff auf den WebDAV-Ordner verweigert (HTTP 403)"));
    if (status == 405 || status == 501)
        return fehler(Fehlerart::server,
                      uebersetzt("Unter dieser Adresse antwortet kein WebDAV-Ordner (HTTP %1)").arg(status));
    if (status == 507)
        return fehler(Fehlerart::server, uebersetzt("Kein Speicherplatz mehr auf dem WebDAV-Server (HTTP 507)"));
    // A write or a PROPFIND sent on as a GET would read the answer to that GET (a maintenance page)
    // as its own: such a redirect is an answer of its own.
    if (status >= 300 && status < 400)
        return fehler(Fehlerart::server,
                      uebersetzt("Der WebDAV-Server leitet die Anfrage um (HTTP %1) — nicht gefolgt").arg(status));
    // 501 and 507 have texts of their own and must be tested before this range.
    if (status >= 500)
        return fehler(Fehlerart::server, uebersetzt("Der WebDAV-Server meldet einen Fehler (HTTP %1)").arg(status));
    return fehler(Fehlerart::server, uebersetzt("Unerwartete Antwort des WebDAV-Servers (HTTP %1)").arg(status));
}

const QByteArray propfindEtag = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                  "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop>"
                                                  "</d:propfind>\n");
const QByteArray propfindOrdner = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/>"
                                                    "</d:prop></d:propfind>\n");
// Limit for answers whose body matters little or is short, to PROPFIND and PUT: 262144 bytes. The
// record itself is read with hoechstGroesse.
constexpr qint64 kleineAntwort = 256 * 1024;
// How often holen() reads at most when the file keeps changing under it.
constexpr int versuche = 3;

// A version tag the server compares as written. If-Match compares strongly, so a weak tag ("W/…",
// what a compressing proxy such as nginx makes of the tag of what it compressed) never matches
// there and counts as none.
QByteArray vergleichbar(const QByteArray& tag)
{
    return tag.startsWith("W/") ? QByteArray() : tag;
}

} // namespace

WebDavWolke::WebDavWolke(Uhr& uhr, ZugangQuelle quelle)
    : m_uhr(uhr)
    , m_quelle(std::move(quelle))
    // Requests still under way keep the manager; it goes only after the last of them, and never
    // inside one of its replies' signals.
    , m_netz(new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); })
{
    // Finished replies are not deleted by the manager, so they stay readable until the code that
    // sent the request lets go of them.
    m_netz->setAutoDeleteReplies(false);
}

WebDavWolke::~WebDavWolke() = default;

WebDavWolke::ZugangQuelle WebDavWolke::einstellungsZugang()
{
    // The settings are read at each call of the returned function, so a changed address or login
    // applies from the next operation on. The keychain is asked only when a user name is set;
    // passwortUnbekannt then tells a password that could not be read from one that does not exist.
    return [] {
        Zugang z{Einstellungen::webdavAdresse(), Einstellungen::webdavBenutzer(), std::nullopt};
        if (!z.benutzer.isEmpty()) {
            const Keychain::Abfrage passwort = WebDavPasswort::fuer(z.adresse, z.benutzer);
            z.passwort = passwort.wert;
            z.passwortUnbekannt = passwort.unbekannt();
        }
        return z;
    };
}

std::optional<QUrl> WebDavWolke::ordnerAdresse(const QString& eingabe)
{
    // Strict parsing refuses an address with invalid characters where the default mode would try
    // to repair it.
    QUrl adresse(eingabe.trimmed(), QUrl::StrictMode);
    if (!adresse.isValid() || adresse.host().isEmpty() || (adresse.scheme() != u"https" && adresse.scheme() != u"http"))
        return std::nullopt;
    // A login written into the address is dropped, so that the only source for it is the separate
    // user and password.
    adresse.setUserInfo(QString());
    adresse.setQuery(QString());
    adresse.setFragment(QString());
    // Without the closing slash, resolving the file name would replace the last folder:
    // "/dav/wort" would lead to a file in "/dav/", while "/dav/wort/" leads to one in
    // "/dav/wort/".
    if (!adresse.path().endsWith(u'/'))
        adresse.setPath(adresse.path() + u'/');
    return adresse;
}

// Checks the settings in the order in which a user would fill them in: address present, well
// formed, permitted, then the password. Each failure has its own text, but the three address
// failures share the kind "unsicher", so callers that need to tell them apart must look further.
tl::expected<WebDavWolke::Ziel, Fehler> WebDavWolke::ziel() const
{
    const Zugang zugang = m_quelle();
    if (zugang.adresse.trimmed().isEmpty())
        return tl::unexpected(fehler(Fehlerart::unsicher, uebersetzt("Kein WebDAV-Ordner eingerichtet")));
    const std::optional<QUrl> ordner = ordnerAdresse(zugang.adresse);
    if (!ordner)
        return tl::unexpected(fehler(Fehlerart::unsicher, uebersetzt("Die WebDAV-Adresse ist keine gültige Adresse")));
    // Decided before a login is built, so a refused address never gets as far as a request with a
    // password.
    if (!Basisadresse::zulaessig(*ordner))
        return tl::unexpected(fehler(
            Fehlerart::unsicher,
            uebersetzt(
                "Die WebDAV-Adresse muss mit https:// beginnen (http nur für einen Server auf diesem Rechner)")));
    Ziel z{*ordner, {}};
    // Without a user name the login stays empty, and senden() then leaves out the Authorization
    // header.
    if (!zugang.benutzer.isEmpty()) {
        // In both cases there is no password, so the unreadable one has to be asked for first;
        // otherwise a locked keychain would be reported as a password never stored.
        if (!zugang.passwort && zugang.passwortUnbekannt)
            return tl::unexpected(fehler(Fehlerart::schluesselbundGesperrt,
                                         uebersetzt("Schlüsselbund gesperrt — WebDAV-Passwort nicht lesbar")));
        if (!zugang.passwort)
            return tl::unexpected(
                fehler(Fehlerart::nichtAngemeldet, uebersetzt("Kein WebDAV-Passwort im Schlüsselbund gespeichert")));
        // Basic authentication: user and password joined by a colon, as UTF-8, in Base64.
        const QByteArray anmeldung = (zugang.benutzer + u':' + *zugang.passwort).toUtf8().toBase64();
        // The password in the form it travels in is as secret as the password.
        DiagnoseLog::geheimnisMerken(QString::fromLatin1(anmeldung));
        z.anmeldung = QByteArrayLiteral("Basic ") + anmeldung;
    }
    return z;
}

QUrl WebDavWolke::datei(const Ziel& z) const
{
    // Relies on the closing slash that ordnerAdresse() guarantees.
    return z.ordner.resolved(QUrl(WortschatzDatensatz::dateiName()));
}

// Sends one request and waits for the answer, the deadline or a cancel, whichever comes first. An
// error means that no usable answer arrived; a status such as 404 or 412 is returned as an answer.
// The parameters are taken by value because a coroutine may still need them after the caller's
// temporaries are gone.
QCoro::Task<tl::expected<HttpAufruf::Antwort, Fehler>> WebDavWolke::senden(QByteArray methode, QUrl adresse, Ziel z,
                                                                           Kopfzeilen kopf, QByteArray koerper,
                                                                           Abbruch abbruch, qint64 grenze)
{
    QNetworkRequest anfrage(adresse);
    if (!z.anmeldung.isEmpty())
        anfrage.setRawHeader("Authorization", z.anmeldung);
    for (const auto& [name, wert] : kopf)
        anfrage.setRawHeader(name, wert);
    HttpAufruf::Optionen optionen;
    optionen.geheimnis = HttpAufruf::Geheimnis::ja;
    optionen.hoechstGroesse = grenze;
    // Twice the deadline, so that the race below normally ends the wait first and this limit only
    // stops a transfer left running behind it. A deadline of 30 s would give 60000 ms.
    optionen.transferZeitlimitMs = int(std::chrono::milliseconds(2 * frist).count());
    // The manager is held by the work, which may outlive this object after a lost race.
    std::function<QCoro::Task<tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler>>(Abbruch)> arbeit =
        [netz = m_netz, methode, anfrage, koerper, optionen](Abbruch a) {
            return HttpAufruf::senden(*netz, methode, anfrage, koerper, a, optionen);
        };
    // Clock and server time are held in locals before the wait, so that storing the time
    // afterwards does not reach through this object, which may be gone by then.
    Uhr* uhr = &m_uhr;
    const std::shared_ptr<Serveruhr> serveruhr = m_serveruhr;
    auto wettlauf = gegenFrist<tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler>>(m_uhr, frist, abbruch, arbeit);
    auto lauf = co_await wettlauf;
    if (lauf.ausgang == Ausgang::abgebrochen)
        co_return tl::unexpected(fehler(Fehlerart::abgebrochen, uebersetzt("Abgebrochen")));
    if (lauf.ausgang == Ausgang::fristAbgelaufen)
        co_return tl::unexpected(fehler(
            Fehlerart::nichtErreichbar,
            uebersetzt("Keine Antwort vom WebDAV-Server innerhalb von %1 s").arg(std::chrono::seconds(frist).count())));
    // The two outcomes without a result have returned above.
    const auto& ergebnis = *lauf.wert;
    if (ergebnis) {
        // The server's time is stored together with the monoton() reading at arrival, whatever the
        // status of the answer. An answer without a readable Date leaves the previous pair in
        // place.
        if (const std::optional<QDateTime> datum = datumAus(ergebnis->kopf("Date")))
            *serveruhr = {datum, uhr->monoton()};
        co_return HttpAufruf::Antwort(*ergebnis);
    }
    switch (ergebnis.error().art) {
    case HttpAufruf::Fehlerart::netz:
        // A refused certificate gets its own kind of error, since the server was reached and
        // "nicht erreichbar" would mislead.
        if (ergebnis.error().ursache == Netzursache::Art::zertifikatAbgelehnt) {
            QString text = Netzursache::text(Netzursache::Art::zertifikatAbgelehnt, uebersetzt("zum WebDAV-Server"));
            text[0] = text[0].toUpper();
            co_return tl::unexpected(fehler(Fehlerart::zertifikat, text));
        }
        co_return tl::unexpected(
            fehler(Fehlerart::nichtErreichbar, uebersetzt("WebDAV-Server nicht erreichbar: ") + ergebnis.error().text));
    case HttpAufruf::Fehlerart::abgebrochen:
        co_return tl::unexpected(fehler(Fehlerart::abgebrochen, uebersetzt("Abgebrochen")));
    case HttpAufruf::Fehlerart::zuGross:
        co_return tl::unexpected(
            fehler(Fehlerart::zuGross,
                   uebersetzt("Antwort des WebDAV-Servers größer als %1").arg(HttpAufruf::groesseText(grenze))));
    case HttpAufruf::Fehlerart::umleitung:
        co_return tl::unexpected(
            fehler(Fehlerart::umleitung, uebersetzt("Der WebDAV-Server leitet die Anfrage um — nicht gefolgt")));
    }
    // Catches the kinds of error that the switch does not name, with the text they bring along.
    co_return tl::unexpected(fehler(Fehlerart::nichtErreichbar, ergebnis.error().text));
}

std::optional<QDateTime> WebDavWolke::serverJetzt() const
{
    // No answer with a readable date has arrived yet.
    if (!m_serveruhr->zeit)
        return std::nullopt;
    // The stored server time is carried forward by the time elapsed since, without the local date
    // entering into it. A stored 08:49:37 read 5000 ms later gives 08:49:42.
    const auto seither = std::chrono::duration_cast<std::chrono::milliseconds>(m_uhr.monoton() - m_serveruhr->monoton);
    return m_serveruhr->zeit->addMSecs(seither.count());
}

std::optional<QDateTime> WebDavWolke::datumAus(const QByteArray& kopf)
{
    // IMF-fixdate, the one form servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
    const QStringList teile = QString::fromLatin1(kopf).simplified().split(u' ');
    // The example above splits into six parts, from "Sun," to "GMT". The older date forms have
    // another number of parts or lack the GMT and give no value. The weekday is not compared with
    // the date.
    if (teile.size() != 6 || teile.at(5) != u"GMT")
        return std::nullopt;
    // Parts 1 to 3 make "06 Nov 1994". The C locale is needed because the month names are English
    // whatever language the user has set.
    const QDate tag = QLocale::c().toDate(teile.mid(1, 3).join(u' '), QStringLiteral("dd MMM yyyy"));
    const QTime zeit = QTime::fromString(teile.at(4), QStringLiteral("HH:mm:ss"));
    if (!tag.isValid() || !zeit.isValid())
        return std::nullopt;
    return QDateTime(tag, zeit, Qt::UTC);
}

// Reports situations the user can resolve, such as a missing folder or password, as a state of the
// account; what remains is returned as an error.
QCoro::Task<tl::expected<WortschatzWolke::Konto, Fehler>> WebDavWolke::kontoStatus(Abbruch abbruch)
{
    const auto z = ziel();
    if (!z) {
        // Only a missing or unreadable password keeps ziel() from building a login.
        if (z.error().art == Fehlerart::nichtAngemeldet)
            co_return Konto::passwortFehlt;
        if (z.error().art == Fehlerart::schluesselbundGesperrt)
            co_return Konto::schluesselbundGesperrt;
        // ziel() reports an empty and an invalid address with the same kind of error, so the
        // address is looked at again. Only the empty one means that nothing has been set up.
        if (m_quelle().adresse.trimmed().isEmpty())
            co_return Konto::nichtEingerichtet;
        co_return tl::unexpected(z.error());
    }
    // Depth 0 asks about the folder itself, without listing what it contains.
    auto anfrage =
        senden("PROPFIND", z->ordner, *z, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
               propfindOrdner, abbruch, kleineAntwort);
    const auto antwort = co_await anfrage;
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    switch (antwort->status) {
    case 207:
    case 200:
        co_return Konto::verfuegbar;
    // A login refused by the server is a state here, while the other operations get it from
    // statusFehler() as an error.
    case 401:
        co_return Konto::nichtAngemeldet;
    case 404:
        co_return Konto::ordnerFehlt;
    default:
        co_return tl::unexpected(statusFehler(*antwort, z->ordner));
    }
}

// Returns the first getetag that is not empty, with its quotation marks, since the tag is later
// sent back exactly as the server wrote it. Malformed XML ends the loop like the end of the
// document, and the result is empty if no tag came before it.
QByteArray WebDavWolke::etagAusPropfind(const QByteArray& xml)
{
    QXmlStreamReader leser(xml);
    while (!leser.atEnd()) {
        // Compared by namespace, not by prefix: servers are free to write "d:getetag", "D:getetag"
        // or any other prefix.
        if (leser.readNext() == QXmlStreamReader::StartElement && leser.namespaceUri() == u"DAV:" &&
            leser.name() == u"getetag") {
            const QString wert = leser.readElementText().trimmed();
            if (!wert.isEmpty())
                return wert.toUtf8();
        }
    }
    return {};
}

// Has three good results that callers must keep apart: no value means that the file does not
// exist, an empty tag that it exists without a tag fit for If-Match, and anything else is the tag.
QCoro::Task<tl::expected<std::optional<QByteArray>, Fehler>> WebDavWolke::etag(Ziel z, Abbruch abbruch)
{
    auto anfrage = senden("PROPFIND", datei(z), z, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                          propfindEtag, abbruch, kleineAntwort);
    const auto antwort = co_await anfrage;
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    if (antwort->status == 404)
        co_return std::optional<QByteArray>();
    // Only a multi-status answer carries the properties. A plain 200 might be an ordinary page and
    // is treated as an error.
    if (antwort->status != 207)
        co_return tl::unexpected(statusFehler(*antwort, datei(z)));
    co_return std::optional<QByteArray>(vergleichbar(etagAusPropfind(antwort->koerper)));
}

// Reads the record once and reports whether tag and content surely belong together. The order is
// tag, file and, if the file's own answer brings no usable tag, the tag once more.
QCoro::Task<tl::expected<WebDavWolke::Abzug, Fehler>> WebDavWolke::einmalHolen(Ziel z, Abbruch abbruch)
{
    const auto nichtDa = [] {
        return tl::unexpected(fehler(Fehlerart::nichtGefunden, uebersetzt("Noch kein Datensatz im WebDAV-Ordner")));
    };
    auto vorherAnfrage = etag(z, abbruch);
    const auto vorher = co_await vorherAnfrage;
    if (!vorher)
        co_return tl::unexpected(vorher.error());
    // The PROPFIND already found no file, which spares the download.
    if (!*vorher)
        co_return nichtDa();

    // The record as stored, uncompressed: a proxy that compresses it would also change its tag. A
    // server that packs it all the same has it unpacked on the way (HttpAufruf).
    auto abruf = senden("GET", datei(z), z, {{"Accept-Encoding", "identity"}}, {}, abbruch, hoechstGroesse);
    const auto antwort = co_await abruf;
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    // The file can vanish between the PROPFIND and this request, so its absence is checked a
    // second time.
    if (antwort->status == 404)
        co_return nichtDa();
    if (antwort->status != 200)
        co_return tl::unexpected(statusFehler(*antwort, datei(z)));
    // No header and "identity" both mean that the answer came as stored; anything else counts as
    // packed. Lower case, because names of encodings may come in either case.
    const QByteArray kodierung = antwort->kopf("Content-Encoding").trimmed().toLower();
    const bool gepackt = !kodierung.isEmpty() && kodierung != "identity";
    std::optional<WortschatzDatensatz> datensatz = WortschatzDatensatz::dekodieren(antwort->koerper);
    if (!datensatz) {
        DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Datensatz unlesbar: ") + antwort->fuerLog() +
                               (gepackt ? QStringLiteral(", gepackt: ") + QString::fromLatin1(kodierung) : QString()));
        co_return tl::unexpected(fehler(
            Fehlerart::unlesbar,
            gepackt
                ? uebersetzt("Der WebDAV-Server sendet den Datensatz gepackt (%1), und so lässt er sich nicht lesen")
                      .arg(QString::fromLatin1(kodierung))
                : uebersetzt("Der Datensatz auf dem WebDAV-Server ist kein gültiges JSON")));
    }

    // A server that tags its answer (Nextcloud) is taken at its word, unless it packed the answer:
    // the tag may then be the packed answer's (Apache adds "-gzip" to it), which a save never
    // matches. Otherwise the tag read before the file holds when it is still the same after it.
    const QByteArray mitgeliefert = gepackt ? QByteArray() : vergleichbar(antwort->kopf("ETag"));
    if (!mitgeliefert.isEmpty()) {
        datensatz->etag = mitgeliefert;
        co_return Abzug{*datensatz, true};
    }
    // Needed only without a usable tag in the answer itself. It costs another request but shows
    // whether the file changed during the read.
    auto nachherAnfrage = etag(z, abbruch);
    const auto nachher = co_await nachherAnfrage;
    if (!nachher)
        co_return tl::unexpected(nachher.error());
    // The earlier tag is taken on purpose. If the file changed after it, this tag is out of date
    // and a save fails, whereas the later tag could let old content overwrite the new. It has a
    // value, since a missing file returned above.
    datensatz->etag = **vorher;
    // A file deleted meanwhile has no value in the second answer and so counts as changed. Two
    // empty tags are equal and count as stable; holen() deals with that case.
    co_return Abzug{*datensatz, *nachher == *vorher};
}

QCoro::Task<tl::expected<WortschatzDatensatz, Fehler>> WebDavWolke::holen(Abbruch abbruch)
{
    const auto z = ziel();
    if (!z)
        co_return tl::unexpected(z.error());
    // Settings are read once before the loop, so all attempts go to the same folder. A first and a
    // second unstable read are repeated, the third is accepted as it is.
    for (int versuch = 1;; ++versuch) {
        auto abruf = einmalHolen(*z, abbruch);
        auto abzug = co_await abruf;
        if (!abzug)
            co_return tl::unexpected(abzug.error());
        // Changed while it was read: the tag from before still guards the save (it no longer
        // matches), but a fresh read spares the round through a conflict.
        if (!abzug->stabil && versuch < versuche)
            continue;
        // An empty tag must not get out of here: sichern() takes it for a record that does not
        // exist on the server yet and would send the condition for creating a file.
        if (abzug->datensatz.etag.isEmpty())
            co_return tl::unexpected(fehler(
                Fehlerart::server,
                uebersetzt("Der WebDAV-Server nennt keine Versionskennung (ETag) — ohne sie wird nicht gespeichert")));
        co_return abzug->datensatz;
    }
}

// Writes the record only under a condition on the server's current version, so that a change made
// elsewhere is never overwritten unseen. The tag in the record decides which condition is sent.
QCoro::Task<tl::expected<void, Fehler>> WebDavWolke::sichern(WortschatzDatensatz datensatz, Abbruch abbruch)
{
    const auto z = ziel();
    if (!z)
        co_return tl::unexpected(z.error());
    Kopfzeilen kopf{{"Content-Type", "application/json; charset=utf-8"}};
    // Without a tag the file may only be created: "If-None-Match: *" fails as soon as one exists.
    // With a tag it may only be replaced while it still has that version. The server answers 412
    // when either condition is not met.
    if (datensatz.etag.isEmpty())
        kopf.append(qMakePair(QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")));
    else
        kopf.append(qMakePair(QByteArrayLiteral("If-Match"), datensatz.etag));
    auto speichern = senden("PUT", datei(*z), *z, kopf, datensatz.kodieren(), abbruch, kleineAntwort);
    const auto antwort = co_await speichern;
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    // 201 stands for a newly created file, 200 and 204 for a replaced one.
    if (antwort->status == 200 || antwort->status == 201 || antwort->status == 204)
        co_return {};
    if (antwort->status != 412)
        co_return tl::unexpected(statusFehler(*antwort, datei(*z)));

    // Someone else saved first: what is there now comes with the conflict.
    Fehler konflikt = fehler(Fehlerart::konflikt, uebersetzt("Der Datensatz wurde inzwischen auf dem Server geändert"));
    // A full read with a fresh tag, so that the caller can merge and save again on the basis of
    // the server's record.
    auto abruf = holen(abbruch);
    auto server = co_await abruf;
    // If the file has been deleted since, the conflict goes out without a server record. Any other
    // failure of the read replaces the conflict, because without knowing the server's state there
    // would be nothing to merge with.
    if (server)
        konflikt.serverDatensatz = *server;
    else if (server.error().art != Fehlerart::nichtGefunden)
        co_return tl::unexpected(server.error());
    co_return tl::unexpected(konflikt);
}
