#include "diktat/MacDiktatController.h"

#include "audio/Spracherkennung.h"
#include "audio/TranscriptionRun.h"
#include "diktat/DiktatMotoren.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/ImHauptfaden.h"
#include "textregeln/ModusAutomatik.h"

#include <QPointer>

namespace {

// The on-device engine refused the start. A refusal that offers the cloud recognition as a way on
// tells a user whose key for it is stored to choose that engine, as the engine tab does.
StartFehler erkennerFehlschlag(const ErkennerFehler& fehler)
{
    const ErkennerFehler gesagt =
        fehler.bietetCloudAn() && Einstellungen::openAISchluessel() ? fehler.mitHinterlegtemSchluessel() : fehler;
    return StartFehler{StartFehler::Art::erkenner, gesagt.beschreibung(), gesagt.beschreibung()};
}

} // namespace

bool MacDiktatController::nurEinfuegungOffen() const
{
    return m_phase.ist(Phase::Fall::verarbeitet) && m_zustellungLaeuft && m_zustellung.stand().einfuegungWartet();
}

void MacDiktatController::diktatStarten(std::optional<Vorgabe> vorgabe)
{
    if (m_beendet)
        return;
    if (nurEinfuegungOffen()) {
        // The run ends here without an end phase; its paste goes on and tells how it ended. A
        // discard of the new dictation is not one of that paste.
        DiagnoseLog::schreiben(QStringLiteral("Neues Diktat, während die Einfügung noch auf das Ziel wartet"));
        abbrechenUndLeeren(m_verarbeitung);
        m_einfuegungVerwerfen.reset();
        m_zustellungLaeuft = false;
        rueckfrageBeenden();
    } else if (m_phase.laeuft()) {
        return;
    }
    abbrechenUndLeeren(m_endphasenRuecksetzer);
    rueckfrageBeenden();
    setAuftrag(DiktatAuftrag::diktat());
    setLiveText(QString());
    pegelAnzeigen(0);
    setLetzteMotorMeldung(std::nullopt);
    const std::optional<MacZielApp> app = MacZielApp::vordergrund();
    if (!vorgabe) {
        m_laufSprache = laufspracheAus(Einstellungen::sprachCode());
        m_laufZiel.reset();
        m_laufKontext.reset();
        const auto kategorie = ModusAutomatik::kategorie(app ? app->bundleID : std::nullopt, std::nullopt);
        setLaufModus(modusAusKategorie(kategorie, ModusAutomatik::istAktiv()));
    } else {
        m_laufKontext = vorgabe->kontext;
        setLaufModus(vorgabe->modus);
        m_laufZiel = vorgabe->ziel;
        m_laufSprache = vorgabe->sprache;
    }
    setLaufModusVerbraucht(false);
    setPhase(Phase::laedt());
    mikrofoneAktualisieren();
    motorFestlegen();
    // A previous start task is not cancelled: it ends at its next phase check.
    const Abbruch abbruch;
    m_startTask = abbruch;
    startAufgabe(abbruch, std::move(vorgabe), app);
}

void MacDiktatController::motorFestlegen()
{
    m_laufenderMotor = MacMotor::aktuell();
    if (m_laufenderMotor == MacMotor::whisperLokal && !m_umgebung.motoren->whisperBereit())
        m_umgebung.motoren->whisperLaden();
}

MacDiktatController::LaufModus MacDiktatController::modusAusKategorie(ModusAutomatik::Kategorie kategorie,
                                                                      bool automatik) const
{
    const DictationMode global = globalerModus();
    if (automatik) {
        if (const auto modus = ModusAutomatik::modus(kategorie, global))
            return LaufModus(*modus, ModusWahl::Quelle::automatik,
                             ModusWahl::gilt(ModusWahl::Quelle::automatik, global));
    }
    return LaufModus(global, ModusWahl::Quelle::global, ModusWahl::gilt(ModusWahl::Quelle::global, global));
}

QCoro::Task<> MacDiktatController::startAufgabe(Abbruch abbruch, std::optional<Vorgabe> vorgabe,
                                                std::optional<MacZielApp> app)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    if (vorgabe) {
        // A restart keeps what the interrupted dictation had captured.
        if (!w.gilt())
            co_return;
        co_await aufnahmeStarten(abbruch);
        co_return;
    }
    // Both captures run side by side; the start waits for both before it reads either.
    QCoro::Task<std::optional<Ziel>> feld = Ziel::erfassenAsync(app, MacZielLesezweck::diktatStart);
    QCoro::Task<DiktatKontext> umfeld = DiktatKontext::erfassen(app);
    std::optional<Ziel> ziel = co_await feld;
    DiktatKontext kontext = co_await umfeld;
    if (!w.gilt() || !m_phase.ist(Phase::Fall::laedt))
        co_return;
    m_laufZiel = std::move(ziel);
    m_laufKontext = kontext;
    // A mode chosen by hand on the mode wheel meanwhile stays.
    if (!m_laufModus || m_laufModus->quelle != ModusWahl::Quelle::manuell)
        setLaufModus(modusAusKategorie(kontext.kategorie, kontext.automatikAn));
    if (!w.gilt())
        co_return;
    co_await aufnahmeStarten(abbruch);
}

QCoro::Task<> MacDiktatController::aufnahmeStarten(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    m_ohneLiveTextGrund.reset();
    const QString tag = laufspracheAus(m_laufSprache);
    const bool still = m_spracheInstalliert && m_spracheGemessenFuer == tag;
    // For Whisper and the cloud the on-device recogniser only gives the live text and the fallback
    // text: the recording never waits for its model, which may still be downloading or not be
    // reachable at all.
    const bool nurLiveText = m_laufenderMotor != MacMotor::appleLokal;
    // The recogniser reports from its own threads; only queued calls touch the controller. The
    // callables are named before the co_await: g++ 12 mishandles temporaries there.
    const QPointer<MacDiktatController> selbst(this);
    const Spracherkennung::OverlayMelder melder = [selbst](const QString& text, bool leise) {
        imHauptfaden(selbst, &MacDiktatController::overlayMeldung, text, leise);
    };
    auto vorbereitung =
        nurLiveText ? Spracherkennung::vorbereitenOhneDownload(tag) : Spracherkennung::vorbereiten(tag, still, melder);
    const auto vorbereitet = co_await vorbereitung;
    if (!w.gilt())
        co_return;
    if (!vorbereitet) {
        if (!nurLiveText) {
            startFehlschlag(erkennerFehlschlag(vorbereitet.error()));
            co_return;
        }
        ohneLiveText(vorbereitet.error());
        if (!m_phase.ist(Phase::Fall::laedt))
            co_return;
        co_await aufnahmeBeginnen(abbruch);
        co_return;
    }
    if (!m_phase.ist(Phase::Fall::laedt))
        co_return;
    m_spracheInstalliert = true;
    m_spracheGemessenFuer = tag;
    auto run = std::make_shared<TranscriptionRun>(tag);
    m_run = run;
    const TranscriptionRun::LiveText live = [selbst](const QString& text) {
        imHauptfaden(selbst, &MacDiktatController::setLiveText, text);
    };
    const auto gestartet = co_await run->start(live);
    if (!w.gilt())
        co_return;
    if (!gestartet) {
        if (!nurLiveText) {
            startFehlschlag(erkennerFehlschlag(gestartet.error()));
            co_return;
        }
        if (m_run == run)
            m_run.reset();
        ohneLiveText(gestartet.error());
        if (!m_phase.ist(Phase::Fall::laedt))
            co_return;
        co_await aufnahmeBeginnen(abbruch);
        co_return;
    }
    m_ohneLiveTextGemeldet.reset();
    co_await aufnahmeBeginnen(abbruch);
}

void MacDiktatController::ohneLiveText(const ErkennerFehler& fehler)
{
    DiagnoseLog::schreiben(QStringLiteral("Live-Text fehlt (") + fehler.beschreibung() + QStringLiteral(") — ") +
                           m_laufenderMotor.label() + QStringLiteral(" nimmt ohne Geräte-Erkennung auf"));
    // Kept for the finish: when the chosen engine fails too, its log says why nothing could stand in.
    m_ohneLiveTextGrund = fehler.kurztext();
    // A missing model is fetched in the background meanwhile, with its progress in the status.
    if (fehler.modellFehlt)
        m_umgebung.motoren->sprachmodellPruefen();
    // A model whose download failed will not come by waiting: the hint names the failure.
    const bool laedtNoch = fehler.modellFehlt && fehler.modellGrund.isEmpty();
    const QString hinweis =
        laedtNoch ? formatiert(tr("Kein Live-Text, bis das Sprachmodell geladen ist — das Diktat läuft über %1$@."),
                               {m_laufenderMotor.label()})
                  : formatiert(tr("Kein Live-Text (%1$@) — das Diktat läuft über %2$@."),
                               {fehler.beschreibung(), m_laufenderMotor.label()});
    if (m_ohneLiveTextGemeldet == hinweis)
        return;
    m_ohneLiveTextGemeldet = hinweis;
    Rueckmeldung::shared().hinweisZeigen(hinweis, HinweisArt::warnung);
}

void MacDiktatController::overlayMeldung(const QString& text, bool still)
{
    if (still)
        return;
    Rueckmeldung::shared().hinweisZeigen(text, HinweisArt::info);
}
