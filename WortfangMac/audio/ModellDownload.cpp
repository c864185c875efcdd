#include "audio/ModellDownload.h"

#include "audio/CloudTranscriber.h"
#include "audio/PruefVermerk.h"
#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Feierabend.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/HttpAufruf.h"
#include "grund/Netzursache.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"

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
#include <QScopeGuard>
#include <QSemaphore>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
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
    // The part file's descriptor, owned here until `abschliessen` or `verwerfen` takes it; `teil`
    // writes through it.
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

// How long the program's end waits for a checked model to reach the disk: a large model on a slow
// disk takes seconds. The main thread waits in slices, measured on the application's clock.
constexpr std::chrono::seconds abschlussFrist{30};
constexpr int abschlussScheibeMs = 50;

// Opens this run's own part file for `ziel` (0600, locked while the descriptor is open); -1 when
// that fails, with errno set. The lock is taken after the file exists: should a sweep have taken
// the file in between, the name no longer leads to it, and another one is made.
int teilDateiOeffnen(const QString& ziel, QString& teilPfad)
{
    for (int versuch = 0; versuch < 3; ++versuch) {
        QByteArray muster = QFile::encodeName(ziel) + QByteArrayLiteral(".XXXXXX.part");
        const int fd = ::mkostemps(muster.data(), 5, O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat offen {};
        struct stat benannt {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &offen) == 0 && ::stat(muster.constData(), &benannt) == 0 &&
            offen.st_dev == benannt.st_dev && offen.st_ino == benannt.st_ino) {
            teilPfad = QFile::decodeName(muster);
            return fd;
        }
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

// A failed run: its part file goes at once, before anything else can keep the run waiting (the
// program may be ending). Bytes of a file thrown away need no forcing out; the descriptor is closed
// on the pool, where releasing a large file's blocks does not hold the main thread.
tl::unexpected<ModellDownload::Fehler> verwerfen(Transfer& transfer, const QString& teilPfad,
                                                 ModellDownload::Fehler fehler)
{
    QFile::remove(teilPfad);
    transfer.teil.close();
    if (const int fd = std::exchange(transfer.fd, -1); fd >= 0)
        imHintergrund([fd] { ::close(fd); });
    return tl::unexpected(std::move(fehler));
}

// What a finished transfer came to, from the reply and the bytes that went through; none when
// every byte came and matches the pinned checksum.
std::optional<ModellDownload::Fehler> pruefen(const Transfer& transfer, QNetworkReply& antwort, const QByteArray& sha1,
                                              qint64 grenze, std::chrono::milliseconds stillstandsFrist,
                                              const Abbruch& abbruch)
{
    using ModellDownload::Fehler;
    if (transfer.zuGross)
        return Fehler{QStringLiteral("Antwort größer als erwartet (über ") + QString::number(grenze) +
                          QStringLiteral(" B) — abgebrochen"),
                      false, Fehler::Art::beschaedigt};
    // A failed write stopped the transfer itself; that is its cause, not a cancellation.
    if (!transfer.schreibfehler.isEmpty())
        return Fehler{QStringLiteral("Schreibfehler beim Download: ") + transfer.schreibfehler, false,
                      Fehler::Art::schreiben};
    // The program's end stops only a transfer that had not come to its end.
    if (abbruch.abgebrochen() || (Feierabend::abbruch().abgebrochen() && antwort.error() != QNetworkReply::NoError))
        return abgebrochenFehler();
    // Nothing of this program stopped the reply, so the transfer limit did: the network failed.
    if (antwort.error() == QNetworkReply::OperationCanceledError) {
        const QString text = QStringLiteral("Netzfehler: keine Daten mehr seit ") +
                             QString::number(stillstandsFrist.count()) + QStringLiteral(" ms (") +
                             QString::number(transfer.empfangen) + QStringLiteral(" B erhalten)");
        return Fehler{text, false, Fehler::Art::netz, 0, Netzursache::Art::zeitUeberschritten, transfer.empfangen > 0};
    }
    const int status = antwort.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Bytes that arrived tell a connection cut in the middle from one that never came.
    const auto netzFehler = [&] {
        return Fehler{QStringLiteral("Netzfehler: ") + antwort.errorString(), false, Fehler::Art::netz, 0,
                      Netzursache::einordnen(antwort.error(), transfer.empfangen > 0)};
    };
    if (antwort.error() != QNetworkReply::NoError && status == 0)
        return netzFehler();
    if (status != 200)
        return Fehler{QStringLiteral("HTTP ") + QString::number(status), false, Fehler::Art::server, status};
    if (antwort.error() != QNetworkReply::NoError)
        return netzFehler();
    if (transfer.hash.result().toHex() != sha1.toLower())
        return Fehler{QStringLiteral("Prüfsumme stimmt nicht (") + QString::number(transfer.empfangen) +
                          QStringLiteral(" B)"),
                      false, Fehler::Art::beschaedigt};
    return std::nullopt;
}

// Puts a checked part file in the target's place, on the pool: it is forced to the disk and closed
// (both checked, so nothing is found missing only after the rename), its size compared with what
// came, and renamed. A run its caller gave up meanwhile removes its part file instead.
std::optional<ModellDownload::Fehler> ablegen(int fd, const ModellDownload::Naht& naht, const QString& teilPfad,
                                              const QString& ziel, const QByteArray& sha1, qint64 empfangen,
                                              const Abbruch& abbruch)
{
    using ModellDownload::Fehler;
    // The lock belongs to the open file, not to one descriptor: a second descriptor keeps it past the
    // checked close (which still reports what the file system says at a close) until the file is
    // renamed or removed, so a sweep (of a copy of the program that starts while this one ends)
    // never takes the file in between. Without a spare descriptor the lock goes with the close.
    const int halter = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto loslassen = qScopeGuard([halter] {
        if (halter >= 0)
            ::close(halter);
    });
    QString fehler;
    if ((naht.sichern ? naht.sichern(fd) : ::fdatasync(fd)) != 0)
        fehler = qt_error_string(errno);
    if ((naht.schliessen ? naht.schliessen(fd) : ::close(fd)) != 0 && fehler.isEmpty())
        fehler = qt_error_string(errno);
    const auto scheitern = [&](Fehler f) {
        QFile::remove(teilPfad);
        return f;
    };
    if (!fehler.isEmpty())
        return scheitern(
            Fehler{QStringLiteral("Schreibfehler beim Download: ") + fehler, false, Fehler::Art::schreiben});
    // The checksum covers what arrived; only the file's size shows that all of it is on the disk.
    if (const qint64 aufPlatte = QFileInfo(teilPfad).size(); aufPlatte != empfangen)
        return scheitern(Fehler{QStringLiteral("Schreibfehler beim Download: ") + QString::number(aufPlatte) +
                                    QStringLiteral(" von ") + QString::number(empfangen) +
                                    QStringLiteral(" B auf der Platte"),
                                false, Fehler::Art::schreiben});
    if (abbruch.abgebrochen())
        return scheitern(abgebrochenFehler());
    if (std::rename(QFile::encodeName(teilPfad).constData(), QFile::encodeName(ziel).constData()) != 0)
        return scheitern(Fehler{QStringLiteral("Umbenennen fehlgeschlagen"), false, Fehler::Art::schreiben});
    PruefVermerk::merken(ziel, sha1);
    return std::nullopt;
}

// Runs `ablegen` on the pool, not on the thread of the tray and the hotkeys. The program's end
// waits for it, bounded: the model is whole and checked, and a quit must not cost a new download.
// (Past the bound the pool still finishes it before the application object goes.)
QCoro::Task<tl::expected<void, ModellDownload::Fehler>> abschliessen(Transfer& transfer, QString teilPfad, QString ziel,
                                                                     QByteArray sha1, Abbruch abbruch)
{
    transfer.teil.close();
    const int fd = std::exchange(transfer.fd, -1);
    auto fertig = std::make_shared<QSemaphore>();
    const QFuture<std::optional<ModellDownload::Fehler>> ende = imHintergrund(
        [fd, naht = ModellDownload::naht(), teilPfad, ziel, sha1, empfangen = transfer.empfangen, abbruch, fertig] {
            auto ergebnis = ablegen(fd, naht, teilPfad, ziel, sha1, empfangen, abbruch);
            fertig->release();
            return ergebnis;
        });
    Uhr* uhr = ModellDownload::naht().uhr ? ModellDownload::naht().uhr : &Uhr::system();
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(QCoreApplication::instance(), [fertig, ziel, uhr] {
        const std::chrono::nanoseconds bis = uhr->monoton() + abschlussFrist;
        while (!fertig->tryAcquire(1, abschlussScheibeMs)) {
            if (uhr->monoton() >= bis) {
                DiagnoseLog::schreiben(QStringLiteral("Modell-Download: Beenden wartet nicht länger als 30 s auf "
                                                      "das Sichern von ") +
                                       QFileInfo(ziel).fileName());
                return;
            }
        }
        fertig->release();
    });
    const std::optional<ModellDownload::Fehler> fehler = co_await ende;
    Feierabend::abbruch().loesen(endeId);
    if (fehler)
        co_return tl::unexpected(*fehler);
    co_return tl::expected<void, ModellDownload::Fehler>{};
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

void resteEntfernen(const QString& ordner)
{
    const QFileInfoList teile =
        QDir(ordner).entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& teil : teile) {
        const QByteArray pfad = QFile::encodeName(teil.filePath());
        const int fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A running download holds its part file's lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(pfad.constData());
        ::close(fd);
    }
}

qint64 hoechstens(qint64 erwarteteBytes)
{
    return erwarteteBytes + std::max<qint64>(erwarteteBytes / 20, 4 * 1024 * 1024);
}

QCoro::Task<tl::expected<void, Fehler>> laden(QUrl adresse, QString ziel, QByteArray sha1, qint64 erwarteteBytes,
                                              std::function<void(double)> fortschritt, Abbruch abbruch)
{
    QString teilPfad;
    Pfade::privat(QFileInfo(ziel).absolutePath());
    auto transfer = std::make_shared<Transfer>();
    // The descriptor is opened here and handed to the file without its ownership, so that the end
    // of the file can be checked off the main thread.
    transfer->fd = teilDateiOeffnen(ziel, teilPfad);
    if (transfer->fd < 0 ||
        !transfer->teil.open(transfer->fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        co_return tl::unexpected(
            Fehler{QStringLiteral("Datei nicht schreibbar: ") + qt_error_string(errno), false, Fehler::Art::schreiben});
    const qint64 grenze = hoechstens(erwarteteBytes);
    if (abbruch.abgebrochen())
        co_return verwerfen(*transfer, teilPfad, abgebrochenFehler());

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
    if (!beendet)
        co_return verwerfen(*transfer, teilPfad, abgebrochenFehler());
    if (antwort->bytesAvailable() > 0 && !transfer->zuGross)
        Q_EMIT antwort->readyRead();
    if (std::optional<Fehler> fehler = pruefen(*transfer, *antwort, sha1, grenze, stillstandsFrist, abbruch))
        co_return verwerfen(*transfer, teilPfad, std::move(*fehler));
    auto ablage = abschliessen(*transfer, teilPfad, ziel, sha1, abbruch);
    co_return co_await ablage;
}

} // namespace ModellDownload
