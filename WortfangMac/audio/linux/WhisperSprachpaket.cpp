/*
 * Keeps one speech model file ready for use: fetches it, confirms its checksum, loads it and
 * shares the loaded model, and stores the list of reserved languages. installationsauftrag() hands
 * out a job only when vorhanden() does not confirm the file; the job gets its run from download(),
 * uebertragen() carries it out, and modell() loads the file once it is confirmed. These steps rest
 * on m_geprueft, the size and change time of the file last confirmed: a file that no longer
 * matches is hashed again before it is loaded.
 */
#include "audio/linux/WhisperSprachpaket.h"

#include "audio/ModellDownload.h"
#include "audio/PruefVermerk.h"
#include "grund/DiagnoseLog.h"
#include "grund/Feierabend.h"
#include "grund/Hintergrund.h"
#include "grund/Pfade.h"
#include "grund/UserDefaults.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

// One transfer of the model, shared by everyone who asked for it while it runs.
class SprachpaketDownload : public QObject {
    Q_OBJECT
public:
    // Empty while the transfer runs; set in ende().
    std::optional<tl::expected<void, ErkennerFehler>> ergebnis;

    void ende(tl::expected<void, ErkennerFehler> e)
    {
        // Set before the signal goes out, because whoever fertig() resumes reads it at once.
        ergebnis = std::move(e);
        Q_EMIT fertig();
    }

Q_SIGNALS:
    void fortschritt(double anteil);
    void fertig();
};

namespace {

const QString reserviertSchluessel = QStringLiteral("reserviert");

// A coroutine nobody awaits. Its parameters are copies in its own frame and keep the package alive
// until the transfer is over. Both ways out have to call ende(), or the installations waiting for
// fertig() would wait forever.
QCoro::Task<> uebertragen(std::shared_ptr<WhisperSprachpaket> paket, std::shared_ptr<SprachpaketDownload> lauf,
                          QUrl adresse, QByteArray sha1, qint64 bytes)
{
    // A weak pointer: the progress callback neither prolongs the run's life nor touches it once it
    // is gone.
    const QPointer<SprachpaketDownload> melder(lauf.get());
    std::function<void(double)> fortschritt = [melder](double anteil) {
        if (melder)
            Q_EMIT melder->fortschritt(anteil);
    };
    auto download =
        ModellDownload::laden(adresse, paket->modellDatei(), sha1, bytes, std::move(fortschritt), Abbruch::nie());
    const auto geladen = co_await download;
    if (!geladen) {
        // The network library's words and the address stay in the log; the user reads why in German.
        DiagnoseLog::schreiben(QStringLiteral("Sprachmodell: Download fehlgeschlagen — ") + geladen.error().text);
        lauf->ende(tl::unexpected(ErkennerFehler::modellNichtGeladen(ModellDownload::ursache(geladen.error()))));
        co_return;
    }
    // Has to come before vorwaermen(): with the stamp recorded, vorhanden() answers without
    // hashing the file again.
    paket->alsGeprueftMerken();
    // Not while the program ends: the model is in its place for the next start.
    if (!Feierabend::abbruch().abgebrochen())
        paket->vorwaermen();
    lauf->ende(tl::expected<void, ErkennerFehler>{});
}

class Download final : public Installationsauftrag {
public:
    Download(std::shared_ptr<WhisperSprachpaket> paket, QUrl adresse, QByteArray sha1, qint64 bytes)
        : m_paket(std::move(paket))
        , m_adresse(std::move(adresse))
        , m_sha1(std::move(sha1))
        , m_bytes(bytes)
    {}

    QCoro::Task<tl::expected<void, ErkennerFehler>> herunterladenUndInstallieren(Fortschritt fortschritt) override
    {
        // The run may be over by the time download() returns. fertig() has then been emitted
        // already and waiting for it would never end, so the result is looked at first.
        const std::shared_ptr<SprachpaketDownload> lauf = m_paket->download(m_adresse, m_sha1, m_bytes);
        // Copies: every installation waiting on the same download reads its result.
        if (lauf->ergebnis)
            co_return tl::expected<void, ErkennerFehler>(*lauf->ergebnis);
        // Lives in the coroutine's frame. When the coroutine ends or is destroyed, so is this
        // object, which cuts the connection while the run may go on for others.
        QObject empfaenger;
        QObject::connect(lauf.get(), &SprachpaketDownload::fortschritt, &empfaenger, [fortschritt](double anteil) {
            if (fortschritt)
                fortschritt(anteil);
        });
        co_await qCoro(lauf.get(), &SprachpaketDownload::fertig);
        co_return tl::expected<void, ErkennerFehler>(*lauf->ergebnis);
    }

    QString letzterFehlgrund() const override { return m_paket->letzterFehlgrund(); }

private:
    std::shared_ptr<WhisperSprachpaket> m_paket;
    QUrl m_adresse;
    QByteArray m_sha1;
    qint64 m_bytes;
};

} // namespace

WhisperSprachpaket::Umgebung WhisperSprachpaket::Umgebung::system()
{
    Umgebung u;
    u.ordner = Pfade::datenOrdner() + QStringLiteral("/Spracherkennung");
    return u;
}

WhisperSprachpaket::WhisperSprachpaket(Umgebung umgebung)
    : m_umgebung(std::move(umgebung))
{
    // The folder comes first, since the reservations are kept in it.
    Pfade::privat(m_umgebung.ordner);
    // The part file of a download that a program ended in the middle of it left behind.
    ModellDownload::resteEntfernen(m_umgebung.ordner);
    m_reservierungen = std::make_unique<UserDefaults>(m_umgebung.ordner + QStringLiteral("/reservierungen.json"));
}

WhisperSprachpaket::~WhisperSprachpaket() = default;

// The variant "base" gives "ggml-base.bin" in the folder.
QString WhisperSprachpaket::Umgebung::modellDatei() const
{
    return ordner + QStringLiteral("/ggml-") + variante + QStringLiteral(".bin");
}

QString WhisperSprachpaket::modellDatei() const
{
    return m_umgebung.modellDatei();
}

// Shows whether the file has changed without reading its contents; none when there is no regular
// file at the path.
std::optional<WhisperSprachpaket::Stempel> WhisperSprachpaket::stempel() const
{
    const QFileInfo info(modellDatei());
    if (!info.isFile())
        return std::nullopt;
    return Stempel{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void WhisperSprachpaket::alsGeprueftMerken()
{
    // With no file in place this clears the mark, so nothing counts as confirmed.
    m_geprueft = stempel();
}

// While a run has no result it is returned and the arguments are ignored. A finished run, good or
// bad, is replaced, so asking again after a failure starts a new transfer.
std::shared_ptr<SprachpaketDownload> WhisperSprachpaket::download(const QUrl& adresse, const QByteArray& sha1,
                                                                  qint64 bytes)
{
    if (m_download && !m_download->ergebnis)
        return m_download;
    auto lauf = std::make_shared<SprachpaketDownload>();
    // Stored before the transfer starts, so that the run is found here even if it ends at once.
    m_download = lauf;
    // The transfer holds the run until it ends; the askers hold it while they wait.
    uebertragen(shared_from_this(), lauf, adresse, sha1, bytes);
    return lauf;
}

QString WhisperSprachpaket::letzterFehlgrund() const
{
    if (!m_download || !m_download->ergebnis || m_download->ergebnis->has_value())
        return {};
    return m_download->ergebnis->error().modellGrund;
}

// Compares stamps first and hashes the file only when it differs from the one last confirmed.
QCoro::Task<bool> WhisperSprachpaket::vorhanden()
{
    // Keeps this object alive across the wait, during which the caller may drop its own pointer.
    const std::shared_ptr<WhisperSprachpaket> halter = shared_from_this();
    const std::optional<Stempel> jetzt = stempel();
    if (!jetzt)
        co_return false;
    if (m_geprueft == jetzt)
        co_return true;
    // Copies for the background job, which must not read members that belong to the main thread.
    const QString datei = modellDatei();
    const QByteArray sha1 = m_umgebung.sha1;
    const QFuture<bool> pruefung = imHintergrund([datei, sha1] { return PruefVermerk::stimmt(datei, sha1); });
    const bool gut = co_await pruefung;
    // The stamp dates from before the check. If the file was replaced meanwhile, the mark stays as
    // it was and the next call hashes the new file.
    if (gut && stempel() == jetzt)
        m_geprueft = jetzt;
    co_return gut;
}

// Takes the shortest way that is open: the loaded model if the file still has the confirmed stamp,
// else a load already running, else check and load. The test of m_geprueft itself matters, because
// two empty optionals compare equal and a missing file would pass for a confirmed one.
QCoro::Task<tl::expected<std::shared_ptr<WhisperMotor>, ErkennerFehler>> WhisperSprachpaket::modell()
{
    const std::shared_ptr<WhisperSprachpaket> halter = shared_from_this();
    // A copy of the member: QCoro moves from a non-const lvalue given to co_return, which would drop
    // the loaded model and make the next dictation load it again.
    if (m_motor && m_geprueft && m_geprueft == stempel())
        co_return std::shared_ptr<WhisperMotor>(m_motor);
    // A load still running is joined. A finished one is not used again, so a failed load is
    // retried, check included, at the next call.
    if (!m_laden || m_laden->isFinished()) {
        auto pruefung = vorhanden();
        if (!co_await pruefung)
            co_return tl::unexpected(ErkennerFehler::aus(TranscriberError::notAvailableOnDevice));
        const QString datei = modellDatei();
        m_laden = imHintergrund([datei]() -> Geladen {
            auto motor = WhisperMotor::laden(datei);
            if (!motor)
                return tl::unexpected(ErkennerFehler::plattform(motor.error()));
            return *motor;
        });
    }
    // A handle of its own, as m_laden may be set to a later load while this one is awaited.
    const QFuture<Geladen> laden = *m_laden;
    const Geladen geladen = co_await laden;
    if (geladen)
        m_motor = *geladen;
    co_return geladen;
}

void WhisperSprachpaket::vorwaermen()
{
    // The package is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with the lambda object at the end of this statement. The outcome is
    // dropped; after a failure the next modell() tries again.
    [](std::shared_ptr<WhisperSprachpaket> paket) -> QCoro::Task<> {
        auto laden = paket->modell();
        co_await laden;
    }(shared_from_this());
}

QCoro::Task<tl::expected<std::shared_ptr<Installationsauftrag>, ErkennerFehler>>
WhisperSprachpaket::installationsauftrag(QString tag)
{
    Q_UNUSED(tag); // one model serves every language
    const std::shared_ptr<WhisperSprachpaket> halter = shared_from_this();
    auto pruefung = vorhanden();
    if (co_await pruefung) {
        // The model is in place, so it is loaded ahead of its first use; the null job tells the
        // caller that there is nothing to install.
        vorwaermen();
        co_return std::shared_ptr<Installationsauftrag>();
    }
    const QUrl adresse = ModellDownload::hubAdresse(m_umgebung.variante, m_umgebung.hubBasis);
    // Nothing is transferred until herunterladenUndInstallieren() is called on the job.
    co_return std::make_shared<Download>(shared_from_this(), adresse, m_umgebung.sha1, m_umgebung.ungefaehreBytes);
}

QCoro::Task<QStringList> WhisperSprachpaket::reservierteSprachen()
{
    co_return m_reservierungen->stringArray(reserviertSchluessel).value_or(QStringList());
}

// True when the tag is reserved afterwards, false when the list is full. A tag already in the list
// is granted before the limit is looked at: with a maximum of 5 and 5 entries, a known tag gives
// true and a sixth one false.
QCoro::Task<tl::expected<bool, ErkennerFehler>> WhisperSprachpaket::reservieren(QString tag)
{
    QStringList liste = m_reservierungen->stringArray(reserviertSchluessel).value_or(QStringList());
    if (liste.contains(tag))
        co_return true;
    if (liste.size() >= maximaleReservierungen())
        co_return false;
    liste.append(tag);
    m_reservierungen->set(reserviertSchluessel, liste);
    co_return true;
}

// False when the tag was not reserved; the stored list is then left unwritten.
QCoro::Task<bool> WhisperSprachpaket::freigeben(QString tag)
{
    QStringList liste = m_reservierungen->stringArray(reserviertSchluessel).value_or(QStringList());
    if (liste.removeAll(tag) == 0)
        co_return false;
    m_reservierungen->set(reserviertSchluessel, liste);
    co_return true;
}

#include "WhisperSprachpaket.moc"
