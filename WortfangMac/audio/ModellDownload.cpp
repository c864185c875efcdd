#include "audio/ModellDownload.h"

#include "audio/CloudTranscriber.h"
#include "audio/PruefVermerk.h"
#include "grund/Basisadresse.h"
#include "grund/Feierabend.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/HttpAufruf.h"
#include "grund/Netzursache.h"
#include "grund/Pfade.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

ModellDownload::Fehler abgebrochenFehler()
{
    return ModellDownload::Fehler{QStringLiteral("Abgebrochen"), true, ModellDownload::Fehler::Art::abgebrochen};
}

// The state of one transfer, alive as long as its reply.
struct Transfer {
    // The part file's descriptor, owned here until `abschliessen` takes it; `teil` writes through it.
    int fd = -1;
    QFile teil;
    QCryptographicHash hash{QCryptographicHash::Sha1};
    qint64 empfangen = 0;
    // Why the part file lost bytes; empty while every write went through.
    QString schreibfehler;
    bool zuGross = false;

    ~Transfer()
    {
        teil.close();
        if (fd >= 0)
            ::close(fd);
    }
};

// Ends the part file and says whether every byte reached the disk: the file is written without a
// buffer of its own, so a full disk fails the write that meets it; what the system still holds is
// forced out and the close checked, so nothing is found missing only after the file was renamed.
// Forcing a large model out can take seconds on a slow disk: it runs on the pool, not on the
// thread of the tray and the hotkeys.
QCoro::Task<QString> abschliessen(Transfer& transfer)
{
    transfer.teil.close();
    const int fd = std::exchange(transfer.fd, -1);
    if (fd < 0)
        co_return QString();
    const ModellDownload::Naht& naht = ModellDownload::naht();
    const QFuture<QString> ende = imHintergrund([fd, sichern = naht.sichern, schliessen = naht.schliessen] {
        QString fehler;
        if ((sichern ? sichern(fd) : ::fdatasync(fd)) != 0)
            fehler = qt_error_string(errno);
        if ((schliessen ? schliessen(fd) : ::close(fd)) != 0 && fehler.isEmpty())
            fehler = qt_error_string(errno);
        return fehler;
    });
    co_return co_await ende;
}

} // namespace

namespace ModellDownload {

QString ursache(const Fehler& fehler)
{
    switch (fehler.art) {
    case Fehler::Art::netz:
        if (fehler.stillstand)
            return QCoreApplication::translate("ModellDownload", "keine Daten mehr vom Download-Server — Netz prüfen");
        return Netzursache::text(fehler.netz, QCoreApplication::translate("ModellDownload", "zum Download-Server"));
    case Fehler::Art::server:
        return formatiert(QCoreApplication::translate("ModellDownload",
                                                      "der Download-Server hat die Datei nicht geliefert (Fehler "
                                                      "%1$lld)"),
                          {qint64(fehler.status)});
    case Fehler::Art::beschaedigt:
        return QCoreApplication::translate("ModellDownload", "die geladene Datei war unvollständig oder beschädigt");
    case Fehler::Art::schreiben:
        return QCoreApplication::translate("ModellDownload",
                                           "die Datei ließ sich nicht speichern — freien Platz prüfen");
    case Fehler::Art::abgebrochen:
        return QCoreApplication::translate("ModellDownload", "der Download wurde abgebrochen");
    }
    return QString();
}

QUrl hubAdresse(const QString& variante, const QString& hubBasis)
{
    const QString standard = QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main");
    QUrl basis = hubBasis.isEmpty() ? Basisadresse::lesen("WORTFANG_MODELL_BASIS", standard) : QUrl(hubBasis);
    if (!Basisadresse::zulaessig(basis))
        basis = QUrl(standard);
    return Basisadresse::mitPfad(basis, QStringLiteral("ggml-") + variante + QStringLiteral(".bin"));
}

Naht& naht()
{
    static Naht n;
    return n;
}

qint64 hoechstens(qint64 erwarteteBytes)
{
    return erwarteteBytes + std::max<qint64>(erwarteteBytes / 20, 4 * 1024 * 1024);
}

QCoro::Task<tl::expected<void, Fehler>> laden(QUrl adresse, QString ziel, QByteArray sha1, qint64 erwarteteBytes,
                                              std::function<void(double)> fortschritt, Abbruch abbruch)
{
    const QString teilPfad = ziel + QStringLiteral(".part");
    Pfade::privat(QFileInfo(ziel).absolutePath());
    auto transfer = std::make_shared<Transfer>();
    // The descriptor is opened here and handed to the file without its ownership, so that the end
    // of the file can be checked off the main thread.
    transfer->fd = ::open(QFile::encodeName(teilPfad).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (transfer->fd < 0 || ::fchmod(transfer->fd, 0600) != 0 ||
        !transfer->teil.open(transfer->fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        co_return tl::unexpected(
            Fehler{QStringLiteral("Datei nicht schreibbar: ") + qt_error_string(errno), false, Fehler::Art::schreiben});
    const qint64 grenze = hoechstens(erwarteteBytes);
    if (abbruch.abgebrochen()) {
        QFile::remove(teilPfad);
        co_return tl::unexpected(abgebrochenFehler());
    }

    QNetworkRequest anfrage(adresse);
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A transfer without a byte for this long ends; the network library tells it as a cancel.
    const std::chrono::milliseconds stillstandsFrist = naht().stillstandsFrist;
    anfrage.setTransferTimeout(int(stillstandsFrist.count()));
    QPointer<QNetworkReply> antwort = CloudTranscriber::sitzung().get(anfrage);
    const auto besitz = HttpAufruf::besitzen(antwort);
    // Read ahead no further than one block: the answer goes to the file as it comes, and what is
    // past the bound is never read at all.
    HttpAufruf::pufferBegrenzen(antwort);

    QObject::connect(antwort, &QNetworkReply::readyRead, antwort, [transfer, grenze, r = antwort.data()] {
        if (transfer->zuGross)
            return;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 angekuendigt = r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // Past the bound nothing more is written: the reply is stopped before the next read.
        if (status == 200 && (angekuendigt > grenze || transfer->empfangen + r->bytesAvailable() > grenze)) {
            transfer->zuGross = true;
            r->abort();
            return;
        }
        const QByteArray daten = r->readAll();
        if (status != 200 || !transfer->schreibfehler.isEmpty())
            return;
        transfer->hash.addData(daten);
        transfer->empfangen += daten.size();
        // A byte that did not reach the file ends the download: the rest could not be kept either.
        if (transfer->teil.write(daten) != daten.size()) {
            transfer->schreibfehler = transfer->teil.errorString();
            r->abort();
        }
    });
    QObject::connect(antwort, &QNetworkReply::metaDataChanged, antwort, [transfer, grenze, r = antwort.data()] {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > grenze) {
            transfer->zuGross = true;
            r->abort();
        }
    });
    QObject::connect(antwort, &QNetworkReply::downloadProgress, antwort,
                     [fortschritt, erwarteteBytes, grenze](qint64 empfangen, qint64 gesamt) {
                         const qint64 nenner = gesamt > 0 && gesamt <= grenze ? gesamt : erwarteteBytes;
                         if (fortschritt && nenner > 0)
                             fortschritt(std::clamp(double(empfangen) / double(nenner), 0.0, 1.0));
                     });
    const quint64 abbruchId = abbruch.beiAbbruch(antwort, [r = antwort.data()] { r->abort(); });
    // A download still running when the program ends is aborted there and stops like a cancelled
    // one: its part file goes.
    const bool beendet = co_await HttpAufruf::abwarten(antwort);
    abbruch.loesen(abbruchId);
    if (!beendet) {
        QFile::remove(teilPfad);
        co_return tl::unexpected(abgebrochenFehler());
    }
    if (antwort->bytesAvailable() > 0 && !transfer->zuGross)
        Q_EMIT antwort->readyRead();
    auto ende = abschliessen(*transfer);
    if (const QString fehler = co_await ende; !fehler.isEmpty() && transfer->schreibfehler.isEmpty())
        transfer->schreibfehler = fehler;

    const int status = antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    auto scheitern = [&](Fehler f) {
        QFile::remove(teilPfad);
        return tl::unexpected(std::move(f));
    };
    if (transfer->zuGross)
        co_return scheitern(Fehler{QStringLiteral("Antwort größer als erwartet (über ") + QString::number(grenze) +
                                       QStringLiteral(" B) — abgebrochen"),
                                   false, Fehler::Art::beschaedigt});
    // A failed write stopped the transfer itself; that is its cause, not a cancellation.
    if (!transfer->schreibfehler.isEmpty())
        co_return scheitern(Fehler{QStringLiteral("Schreibfehler beim Download: ") + transfer->schreibfehler, false,
                                   Fehler::Art::schreiben});
    if (abbruch.abgebrochen() || Feierabend::abbruch().abgebrochen())
        co_return scheitern(abgebrochenFehler());
    // Nothing of this program stopped the reply, so the transfer limit did: the network failed.
    if (antwort->error() == QNetworkReply::OperationCanceledError)
        co_return scheitern(
            Fehler{QStringLiteral("Netzfehler: keine Daten mehr seit ") + QString::number(stillstandsFrist.count()) +
                       QStringLiteral(" ms (") + QString::number(transfer->empfangen) + QStringLiteral(" B erhalten)"),
                   false, Fehler::Art::netz, 0, Netzursache::Art::zeitUeberschritten, transfer->empfangen > 0});
    // Bytes that arrived tell a connection cut in the middle from one that never came.
    const auto netzFehler = [&] {
        return Fehler{QStringLiteral("Netzfehler: ") + antwort->errorString(), false, Fehler::Art::netz, 0,
                      Netzursache::einordnen(antwort->error(), transfer->empfangen > 0)};
    };
    if (antwort->error() != QNetworkReply::NoError && status == 0)
        co_return scheitern(netzFehler());
    if (status != 200)
        co_return scheitern(
            Fehler{QStringLiteral("HTTP ") + QString::number(status), false, Fehler::Art::server, status});
    if (antwort->error() != QNetworkReply::NoError)
        co_return scheitern(netzFehler());
    // The checksum covers what arrived; only the file's size shows that all of it is on the disk.
    if (const qint64 aufPlatte = QFileInfo(teilPfad).size(); aufPlatte != transfer->empfangen)
        co_return scheitern(Fehler{QStringLiteral("Schreibfehler beim Download: ") + QString::number(aufPlatte) +
                                       QStringLiteral(" von ") + QString::number(transfer->empfangen) +
                                       QStringLiteral(" B auf der Platte"),
                                   false, Fehler::Art::schreiben});
    if (transfer->hash.result().toHex() != sha1.toLower())
        co_return scheitern(Fehler{QStringLiteral("Prüfsumme stimmt nicht (") + QString::number(transfer->empfangen) +
                                       QStringLiteral(" B)"),
                                   false, Fehler::Art::beschaedigt});
    if (std::rename(QFile::encodeName(teilPfad).constData(), QFile::encodeName(ziel).constData()) != 0)
        co_return scheitern(Fehler{QStringLiteral("Umbenennen fehlgeschlagen"), false, Fehler::Art::schreiben});
    PruefVermerk::merken(ziel, sha1);
    co_return tl::expected<void, Fehler>{};
}

} // namespace ModellDownload
