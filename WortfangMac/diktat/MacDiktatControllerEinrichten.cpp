#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/MacAudio.h"
#include "audio/SprachErkenner.h"
#include "diktat/DiktatMotoren.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/ImHauptfaden.h"
#include "grund/UserDefaults.h"
#include "politur/CleanupService.h"
#include "politur/LocalPolishService.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

void MacDiktatController::einrichten()
{
    mikrofoneAktualisieren();
    m_gewaehltesMikrofonID = MacAudio::gewaehlteMikrofonUID();
    Q_EMIT gewaehltesMikrofonIDGeaendert();
    if (!m_geraeteBeobachterLaeuft) {
        m_geraeteBeobachterLaeuft = true;
        // Once, like the device watch: the end of the event loop keeps what a running dictation has.
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, &MacDiktatController::beimBeenden);
        const QPointer<MacDiktatController> selbst(this);
        m_umgebung.mikrofone->geraeteBeobachten(
            [selbst] { imHauptfaden(selbst, &MacDiktatController::mikrofoneAktualisieren); });
    }
    m_umgebung.motoren->sprachmodellPruefen();
    spracheMessen(laufspracheAus(Einstellungen::sprachCode()));
    if (MacMotor::aktuell() == MacMotor::whisperLokal)
        m_umgebung.motoren->whisperLaden();
    // The local language model's sessions, in the dictation language (nothing without a server set).
    LocalPolishService::vorwaermen(laufspracheAus(Einstellungen::sprachCode()));
    // The polish routes' connections are opened before the first dictation needs them.
    CleanupService::verbindungVorwaermen();
    // A crash leaves its recording behind; it is kept before the temporary clean-up could take it.
    liegengebliebeneRetten();
    ungemeldeteMelden();
    DictationAudioFile::aufraeumen(3600);
    verworfeneAufraeumen();
}

QCoro::Task<> MacDiktatController::spracheMessen(QString tag)
{
    const QPointer<MacDiktatController> selbst(this);
    const std::shared_ptr<SprachErkenner> erkenner = SprachErkenner::aktiv();
    bool installiert = false;
    if (erkenner && erkenner->verfuegbar()) {
        const QStringList unterstuetzt = co_await erkenner->unterstuetzteSprachen();
        if (unterstuetzt.contains(tag)) {
            const auto auftrag = co_await erkenner->inventar().installationsauftrag(tag);
            installiert = auftrag && !*auftrag;
        }
    }
    if (!selbst)
        co_return;
    m_spracheInstalliert = installiert;
    m_spracheGemessenFuer = tag;
}

void MacDiktatController::mikrofoneAktualisieren()
{
    QList<MikrofonInfo> liste;
    for (const MacAudioGeraet& g : m_umgebung.mikrofone->eingabeGeraete())
        liste.append(MikrofonInfo{g.uid, g.name});
    m_verfuegbareMikrofone = liste;
    Q_EMIT verfuegbareMikrofoneGeaendert();
}

void MacDiktatController::mikrofonWaehlen(const std::optional<QString>& id)
{
    m_gewaehltesMikrofonID = id;
    Q_EMIT gewaehltesMikrofonIDGeaendert();
    Einstellung::macMikrofonUID.schreiben(id.value_or(QString()));
    if (!m_phase.ist(Phase::Fall::nimmtAuf))
        return;
    // A new device while recording: start again on it with the same run settings. What was
    // recorded so far is kept as a discarded recording is, or, from the on-device engine, which
    // records no file, its text as the end of the program keeps it; the user learns why it starts
    // over and where the words so far are.
    const DiktatAuftrag auftrag = m_auftrag;
    Vorgabe vorgabe{m_laufKontext, m_laufModus, m_laufZiel, m_laufSprache};
    const bool hatteText = !Zeichenklassen::ohneRand(m_liveText).isEmpty();
    const bool imVerlauf =
        !m_kette.fileBox->file() && liveTextImVerlaufSichern(QStringLiteral("Mikrofonwechsel während der Aufnahme"));
    const std::optional<QString> behalten = laufVerwerfen(true);
    if (behalten)
        DiagnoseLog::schreiben(
            QStringLiteral("Mikrofonwechsel während der Aufnahme: bisherige Aufnahme gesichert als ") +
            QFileInfo(*behalten).fileName());
    // A failed restart, at once or after its retries, says it in its own message.
    if (behalten)
        m_neustartVermerk = Neustartvermerk{tr("Die bisherige Aufnahme ist 24 Stunden gesichert."), behalten};
    else if (imVerlauf)
        m_neustartVermerk = Neustartvermerk{tr("Das bisher Gesagte steht im Verlauf."), std::nullopt};
    diktatStarten(std::move(vorgabe));
    // The restart may already be recording when the source came up at once.
    if (auftrag.istBearbeitung() && m_phase.laeuft())
        setAuftrag(auftrag);
    // A start that failed at once has shown its own, more pressing hint.
    if (!m_phase.laeuft())
        return;
    if (behalten) {
        const QString datei = *behalten;
        Rueckmeldung::shared().hinweisZeigen(
            tr("Mikrofon gewechselt — die Aufnahme beginnt neu; die bisherige ist 24 Stunden gesichert."),
            HinweisArt::info, OverlayAktion{tr("Aufnahme zeigen"), [datei] { aufnahmeZeigen(datei); }});
    } else if (imVerlauf) {
        Rueckmeldung::shared().hinweisZeigen(
            tr("Mikrofon gewechselt — die Aufnahme beginnt neu; das bisher Gesagte steht im Verlauf."),
            HinweisArt::info);
    } else if (hatteText) {
        Rueckmeldung::shared().hinweisZeigen(
            tr("Mikrofon gewechselt — die Aufnahme beginnt neu; das bisher Gesagte ist verworfen."),
            HinweisArt::warnung);
    } else {
        Rueckmeldung::shared().hinweisZeigen(tr("Mikrofon gewechselt — die Aufnahme beginnt neu."), HinweisArt::info);
    }
}

QString MacDiktatController::mikrofonMenueTitel() const
{
    if (!m_gewaehltesMikrofonID)
        return tr("Systemstandard");
    for (const MikrofonInfo& m : m_verfuegbareMikrofone) {
        if (m.id == *m_gewaehltesMikrofonID)
            return mikrofonHinweis();
    }
    return tr("nicht verbunden");
}

QString MacDiktatController::mikrofonHinweis() const
{
    if (!m_gewaehltesMikrofonID)
        return tr("Systemstandard");
    for (const MikrofonInfo& m : m_verfuegbareMikrofone) {
        if (m.id == *m_gewaehltesMikrofonID)
            return m.name;
    }
    return tr("gewähltes Mikrofon nicht verbunden — es greift der Systemstandard");
}
