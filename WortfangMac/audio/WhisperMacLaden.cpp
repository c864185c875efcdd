// The load of WhisperMac: start, download, check, initialisation and the watch of a load that hangs.
#include "audio/WhisperMac.h"

#include "audio/ModellDownload.h"
#include "audio/PruefVermerk.h"
#include "audio/linux/WhisperMotor.h"
#include "grund/DiagnoseLog.h"
#include "grund/Feierabend.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

const QString vorbereitetText = QStringLiteral("%1$@ wird vorbereitet — nach Start oder Update ~2–3 Minuten …");

} // namespace

std::shared_ptr<WhisperLadung> WhisperMac::ladenFallsNoetig()
{
    const QString v = m_gewaehlteVariante;
    if (m_loadTask && m_loadTaskVariante == v)
        return m_loadTask;
    if (m_loadTask)
        m_loadTask->abbrechen();
    alleAktivitaetenBeenden();
    if (m_lastLoadError) {
        m_lastLoadError.reset();
        Q_EMIT motorGeaendert();
    }
    const int g = ++m_ladeGeneration;
    setStatusText(formatiert(
        vollstaendig(v) ? vorbereitetText : QStringLiteral("%1$@ wird geladen — einmaliger Download …"), {titel(v)}));
    auto ladung = std::make_shared<WhisperLadung>(v, g);
    m_loadTask = ladung;
    m_loadTaskVariante = v;
    setLadendeVariante(v);
    // Both run as tasks of their own, after the caller has its answer.
    QTimer::singleShot(0, this, [this, ladung] { ladeAufgabe(ladung); });
    QTimer::singleShot(0, this, [this, g, v] { ladeFristWaechter(g, v); });
    return ladung;
}

QCoro::Task<WhisperLadung::Ergebnis> WhisperMac::initialisieren(QString pfad, QByteArray sha1, Abbruch abbruch)
{
    auto abgebrochen = std::make_shared<std::atomic<bool>>(false);
    const quint64 id = abbruch.beiAbbruch(this, [abgebrochen] { abgebrochen->store(true); });
    // The file is checked before whisper.cpp parses it: whisper.cpp takes even a cut-off file. The
    // note beside the model spares reading it again while its size and time stay the same.
    const QFuture<WhisperLadung::Ergebnis> arbeit =
        imHintergrund([pfad, sha1, abgebrochen]() -> WhisperLadung::Ergebnis {
            if (!sha1.isEmpty() && !PruefVermerk::stimmt(pfad, sha1, abgebrochen.get())) {
                if (abgebrochen->load())
                    return tl::unexpected(WhisperFehler::abbruch());
                return tl::unexpected(WhisperFehler::mit(1, QStringLiteral("Prüfsumme stimmt nicht")));
            }
            if (abgebrochen->load())
                return tl::unexpected(WhisperFehler::abbruch());
            auto motor = WhisperMotor::laden(pfad);
            if (!motor)
                return tl::unexpected(WhisperFehler::mit(2, motor.error()));
            return *motor;
        });
    const WhisperLadung::Ergebnis e = co_await arbeit;
    abbruch.loesen(id);
    if (abbruch.abgebrochen())
        co_return tl::unexpected(WhisperFehler::abbruch());
    co_return e;
}

QCoro::Task<> WhisperMac::ladeAufgabe(std::shared_ptr<WhisperLadung> ladung)
{
    QPointer<WhisperMac> selbst(this);
    const int g = ladung->generation();
    const QString v = ladung->variante();
    if (aktuell(g) && m_umgebung.schlafSperre)
        m_ladeAktivitaeten[g] = m_umgebung.schlafSperre->beginnen(QStringLiteral("Whisper-Modell laden"));

    const std::optional<WhisperModellKarte> karte = WhisperModellKarte::finden(v, m_umgebung.karten);
    WhisperLadung::Ergebnis e = tl::unexpected(WhisperFehler::mit(3, QStringLiteral("Unbekanntes Modell: ") + v));
    bool erledigt = !karte;
    if (karte && vollstaendig(v)) {
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac: lokales Modell gefunden, Engine wird initialisiert — ") + v);
        auto init = initialisieren(modellDatei(v), karte->sha1, ladung->abbruch());
        e = co_await init;
        if (!selbst) {
            ladung->beenden(e);
            co_return;
        }
        erledigt = e.has_value() || e.error().abgebrochen;
        if (!erledigt)
            DiagnoseLog::schreiben(QStringLiteral("WhisperMac: lokales Modell defekt (") + e.error().beschreibung +
                                   QStringLiteral(") — lade neu"));
    }
    if (!erledigt) {
        auto download = herunterladen(v, ladung);
        e = co_await download;
        if (!selbst) {
            ladung->beenden(e);
            co_return;
        }
    }

    if (e) {
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac: Modell geladen — ") + v);
        if (aktuell(g)) {
            m_loadedKit = *e;
            m_geladeneVariante = v;
            m_lastLoadError.reset();
            m_letzterFehlschlag.reset();
            setLadendeVariante(std::nullopt);
            vorhandeneVariantenSuchen();
            setStatusText(formatiert(QStringLiteral("%1$@ bereit ✓"), {titel(v)}));
            Q_EMIT motorGeaendert();
        }
    } else if (aktuell(g) && !e.error().abgebrochen) {
        const WhisperFehler f = e.error();
        // A download says what went wrong with it; a load of a file on disk keeps the general words.
        setStatusText(
            f.ursache.isEmpty()
                ? formatiert(QStringLiteral("%1$@ konnte nicht geladen werden — Internetverbindung prüfen und erneut "
                                            "laden."),
                             {titel(v)})
                : formatiert(QStringLiteral("%1$@ konnte nicht geladen werden — %2$@."), {titel(v), f.ursache}));
        setLadendeVariante(std::nullopt);
        setFortschritt(v, std::nullopt);
        m_lastLoadError = f;
        m_letzterFehlschlag = f;
        m_loadTask.reset();
        m_loadTaskVariante.reset();
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac-Modell-Fehler: ") + f.beschreibung);
        Q_EMIT motorGeaendert();
    }
    aktivitaetBeenden(g);
    ladung->beenden(e);
}

QCoro::Task<WhisperLadung::Ergebnis> WhisperMac::herunterladen(QString v, std::shared_ptr<WhisperLadung> ladung)
{
    QPointer<WhisperMac> selbst(this);
    const int g = ladung->generation();
    const std::optional<WhisperModellKarte> karte = WhisperModellKarte::finden(v, m_umgebung.karten);
    const QString ziel = modellDatei(v);
    if (!karte || ziel.isEmpty())
        co_return tl::unexpected(WhisperFehler::mit(3, QStringLiteral("Unbekanntes Modell: ") + v));
    DiagnoseLog::schreiben(QStringLiteral("WhisperMac: Download beginnt — ") + v);
    QDir().mkpath(m_umgebung.modellOrdner);
    setFortschritt(v, 0.0);

    // Progress counts only while its load is the current one and its entry still stands: a late
    // update of an abandoned download must not bring the entry back (it would block deleting
    // the model for good).
    auto fortschritt = [selbst, g, v](double anteil) {
        if (!selbst || !selbst->aktuell(g) || !selbst->m_downloadFortschritt.contains(v))
            return;
        selbst->setFortschritt(v, anteil);
        selbst->setStatusText(formatiert(QStringLiteral("Download: %1$lld %% — Wortfang lädt im Hintergrund weiter …"),
                                         {qint64(std::trunc(anteil * 100.0))}));
    };
    // The entry belongs to this load unless a newer load of the same variant has taken it over.
    auto eintragEntfernen = [selbst, ladung, v] {
        if (!selbst)
            return;
        if (selbst->m_loadTask && selbst->m_loadTask != ladung && selbst->m_loadTaskVariante == v)
            return;
        selbst->setFortschritt(v, std::nullopt);
    };

    auto download = ModellDownload::laden(downloadAdresse(v), ziel, karte->sha1, qint64(karte->groesseMB) * 1000 * 1000,
                                          fortschritt, ladung->abbruch());
    const auto geladen = co_await download;
    if (!geladen) {
        eintragEntfernen();
        if (geladen.error().abgebrochen)
            co_return tl::unexpected(WhisperFehler::abbruch());
        WhisperFehler f = WhisperFehler::mit(4, QStringLiteral("Download fehlgeschlagen: ") + geladen.error().text);
        f.ursache = ModellDownload::ursache(geladen.error());
        co_return tl::unexpected(f);
    }
    // A download that was finished while the program ends leaves the model in its place for the
    // next start; loading it now would only hold up the end.
    if (Feierabend::abbruch().abgebrochen()) {
        eintragEntfernen();
        co_return tl::unexpected(WhisperFehler::abbruch());
    }
    if (selbst && aktuell(g))
        setStatusText(formatiert(vorbereitetText, {titel(v)}));
    DiagnoseLog::schreiben(QStringLiteral("WhisperMac: Download fertig, Engine wird initialisiert — ") + v);
    // The download has just checked these bytes.
    auto init = initialisieren(ziel, QByteArray(), ladung->abbruch());
    const WhisperLadung::Ergebnis e = co_await init;
    eintragEntfernen();
    co_return e;
}

QCoro::Task<> WhisperMac::ladeFristWaechter(int generation, QString variante)
{
    QPointer<WhisperMac> selbst(this);
    Uhr& uhr = *m_umgebung.uhr;
    const Abbruch lebensdauer = m_lebensdauer;
    {
        auto frist = schlafen(uhr, std::chrono::seconds(600), lebensdauer);
        const bool fristUm = co_await frist;
        if (!fristUm)
            co_return; // cancelled, or the program ends
    }
    bool downloadLief = false;
    while (selbst && aktuell(generation) && m_downloadFortschritt.contains(variante)) {
        downloadLief = true;
        auto takt = schlafen(uhr, std::chrono::seconds(30), lebensdauer);
        const bool taktUm = co_await takt;
        if (!taktUm)
            co_return; // cancelled, or the program ends
    }
    if (downloadLief && selbst && aktuell(generation)) {
        auto nachlauf = schlafen(uhr, std::chrono::seconds(600), lebensdauer);
        const bool nachlaufUm = co_await nachlauf;
        if (!nachlaufUm)
            co_return; // cancelled, or the program ends
    }
    if (!selbst || !aktuell(generation) || !m_loadTask || m_loadedKit)
        co_return;
    DiagnoseLog::schreiben(
        QStringLiteral("WhisperMac: Lade-Frist überschritten (10 min) — Lauf bleibt gültig, kein Zweitlauf: ") +
        variante);
    m_lastLoadError = WhisperFehler::haengt();
    m_letzterFehlschlag = WhisperFehler::haengt();
    aktivitaetBeenden(generation);
    setStatusText(QStringLiteral("Laden hängt (über 10 Minuten) — Wortfang neu starten."));
    Q_EMIT motorGeaendert();
}
