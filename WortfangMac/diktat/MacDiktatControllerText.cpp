/*
 * Turns a finished transcript into delivered text. An edit order uses the transcript as an
 * instruction for the selected text; a dictation is searched for a signal word, shaped by Textweg
 * and handed to the Zustellweg with the context of its run. Both ways meet in zustellungBeenden,
 * which picks the end phase. After each wait the coroutines check that they still count and that
 * the phase is still processing, and otherwise leave without touching the state.
 */
#include "diktat/MacDiktatController.h"

#include "diktat/Rueckmeldung.h"
#include "diktat/Textweg.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "politur/MacPolitur.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/Grapheme.h"
#include "textregeln/ModusAutomatik.h"

#include <QCoreApplication>

namespace {

// Supplies the "auto=" word of the tempo line. A run without a mode and one with the global mode
// both read "nein".
QString quelleImProtokoll(const std::optional<MacDiktatController::LaufModus>& modus)
{
    if (!modus)
        return QStringLiteral("nein");
    switch (modus->quelle) {
    case ModusWahl::Quelle::automatik:
        return QStringLiteral("ja");
    case ModusWahl::Quelle::manuell:
        return QStringLiteral("manuell");
    case ModusWahl::Quelle::signalwort:
        return QStringLiteral("signal");
    case ModusWahl::Quelle::global:
        break;
    }
    return QStringLiteral("nein");
}

} // namespace

// Its arguments are taken by value, because the coroutine outlives the call that started it.
QCoro::Task<> MacDiktatController::textZustellen(Abbruch abbruch, QString transkript, QString motorLabel,
                                                 std::optional<QString> meldung, std::optional<QString> gerettet,
                                                 double dauer, QDateTime endzeit, Stufenzeiten stufen)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    // Taken before the settings are read, so reading them counts towards the time handed to
    // formen.
    const Stufenzeiten::Zeitpunkt regelnBeginn = stufen.jetzt();
    // Read once for the whole run, so a change made during the waits does not mix two sets. The
    // object is moved into the Textweg input below and must not be used after that.
    Laufeinstellungen einstellungen = Laufeinstellungen::lesen();

    // An edit runs only the replacement rules over the spoken instruction; signal words and modes
    // play no part.
    if (m_auftrag.istBearbeitung()) {
        const QString anweisung =
            Ersetzungsregel::anwenden(einstellungen.regeln, transkript, Sprachprofil(m_laufSprache));
        co_await bearbeitungAbschliessen(abbruch, anweisung, motorLabel);
        co_return;
    }

    // From here on the run's mode belongs to the finish.
    setLaufModusVerbraucht(true);
    // In the ki category a signal word has to pass the strict test, elsewhere the lenient one.
    const bool streng = m_laufKontext && m_laufKontext->kategorie == ModusAutomatik::Kategorie::ki;
    QString text = transkript;
    if (const auto signal = ModusWahl::signalwortErkennen(transkript, streng ? ModusWahl::Strenge::streng
                                                                             : ModusWahl::Strenge::nachsichtig)) {
        setLaufModus(LaufModus(signal->modus, ModusWahl::Quelle::signalwort, true));
        DiagnoseLog::schreiben(QStringLiteral("Signalwort: modus=") + signal->modus.kennung());
        // With the signal word alone there is nothing to insert, so the run ends here with an
        // error shown for 4 s.
        if (signal->rest.isEmpty()) {
            setLiveText(QString());
            endphase(Phase::fehler(tr("Nur das Signalwort gehört — nichts eingefügt.")), 4.0);
            co_return;
        }
        text = signal->rest;
    }

    // An identifier that yields no mode falls back to message. The tempo line still logs the
    // identifier as it was.
    const DictationMode modus = m_laufModus ? DictationMode::aus(m_laufModus->kennung).value_or(DictationMode::message)
                                            : DictationMode::message;
    Textweg::Eingabe eingabe{text, m_laufSprache, modus, std::move(einstellungen)};
    const std::optional<Textweg::Ergebnis> geformt =
        co_await Textweg::formen(std::move(eingabe), stufen, regelnBeginn, abbruch);
    if (!geformt || !w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
        co_return;
    // Both refer into geformt, which lives until the coroutine ends.
    const QString& roh = geformt->roh;
    const QString& poliert = geformt->poliert;

    // One message per run: the engine's wins over the polish's. A rescued recording is named in it,
    // with the button that shows it.
    const std::optional<QString> hinweis = meldung ? meldung : geformt->politurMeldung;
    // gerettetMelden writes its own log line, so only the other branch logs the hint here.
    if (gerettet) {
        gerettetMelden(QString(), hinweis, *gerettet);
    } else if (hinweis) {
        // The log keeps what the user was told, also where no overlay shows it.
        DiagnoseLog::schreiben(QStringLiteral("Hinweis: ") + *hinweis);
        Rueckmeldung::shared().hinweisZeigen(*hinweis, HinweisArt::warnung);
    }
    if (hinweis)
        setLetzteMotorMeldung(hinweis);
    setLiveText(QString());

    Zustellpaket paket;
    paket.roh = roh;
    paket.poliert = poliert;
    paket.politur = geformt->politur;
    paket.motorLabel = motorLabel;
    paket.modus = modus;
    paket.herkunft = m_laufKontext ? m_laufKontext->herkunft : std::nullopt;
    paket.endzeit = endzeit;
    paket.kontext = m_laufKontext;
    paket.rolle = geformt->rolle;
    paket.ziel = m_laufZiel;
    paket.sprache = m_laufSprache;
    // Shared with the delivery, so whatever it records there appears in the timing line logged
    // after the wait.
    paket.stufen = std::make_shared<Stufenzeiten>(stufen);
    // A run without a mode allows automatic sending; otherwise the mode decides.
    paket.autoSendErlaubt = !m_laufModus || m_laufModus->autoSendErlaubt;
    paket.verwerfen = einfuegungVerwerfenBeginnen();
    Zustellweg* const zustellweg = m_zustellweg;
    // The delivery writes the history entry before its first wait.
    auto zustellung = zustellweg->zustellen(paket);
    imVerlaufGesichert();
    // Stays set while the delivery is awaited. If the run is discarded meanwhile, laufVerwerfen
    // clears it, and the check below leaves early.
    m_zustellungLaeuft = true;
    const bool zugestellt = co_await zustellung;
    if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
        co_return;
    m_zustellungLaeuft = false;

    const bool nurAblage = Einstellung::nurZwischenablage.lesen();
    // A failed delivery outranks the clipboard setting: "nur Zwischenablage" is logged only if the
    // delivery succeeded.
    const QString ergebnis = !zugestellt ? QStringLiteral("nicht eingefügt")
                             : nurAblage ? QStringLiteral("nur Zwischenablage")
                                         : QStringLiteral("eingefügt");
    // Category and bundle are logged only when the automatic was on for this run; otherwise both
    // show a dash.
    const bool automatik = m_laufKontext && m_laufKontext->automatikAn;
    const QString strich = QStringLiteral("–");
    // The values must keep the order and types of the placeholders. The first is the time from the
    // end of recording: 1840 ms gives 1.84 s.
    DiagnoseLog::schreiben(formatiert(
        QStringLiteral("Tempo: %.2f s bis zum Text · %@ · %@ · %.1f s Aufnahme · %d Zeichen · modus=%@ · weg=%@ · "
                       "auto=%@ · app=%@ · bundle=%@"),
        {double(endzeit.msecsTo(uhr().jetzt())) / 1000.0, motorLabel, ergebnis, dauer,
         qint64(Grapheme::anzahl(poliert)), m_laufModus ? m_laufModus->kennung : modus.kennung(), geformt->wegLabel,
         quelleImProtokoll(m_laufModus), automatik ? ModusAutomatik::kennung(m_laufKontext->kategorie) : strich,
         automatik ? m_laufKontext->bundleID.value_or(strich) : strich}));
    DiagnoseLog::schreiben(paket.stufen->zeile());
    zustellungBeenden(zugestellt);
}

// One copy of the token stays in the member, where laufVerwerfen can cancel it, and the other
// travels with the packet to the delivery.
Abbruch MacDiktatController::einfuegungVerwerfenBeginnen()
{
    const Abbruch verwerfen;
    m_einfuegungVerwerfen = verwerfen;
    return verwerfen;
}

void MacDiktatController::zustellungBeenden(bool zugestellt)
{
    // Only let go, not cancelled: the delivery is over, and a later discard must not reach back to
    // it.
    m_einfuegungVerwerfen.reset();
    if (zugestellt) {
        endphase(Phase::fertig(), 0.8);
        return;
    }
    // The insertion told why in the overlay; the tray's status lines keep it (a text left on the
    // clipboard must not go unnoticed when no overlay could show it).
    if (const std::optional<QString>& warnung = m_zustellung.stand().letzteWarnung)
        setLetzteMotorMeldung(warnung);
    // The text is empty on purpose, so endphase does not replace the warning stored just above.
    endphase(Phase::fehler(QString()), 4.0);
}

QCoro::Task<> MacDiktatController::bearbeitungAbschliessen(Abbruch abbruch, QString anweisung, QString motorLabel)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    // Copied before the wait, because a discard replaces m_auftrag, and the packet needs the same
    // selection the edit was made from.
    const QString auswahl = m_auftrag.auswahl;
    const MacPolitur::Bearbeitung ergebnis = co_await MacPolitur::bearbeiten(auswahl, anweisung, abbruch);
    if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
        co_return;
    setLiveText(QString());
    // Without a change nothing is delivered and the selection stays as it is; the editor's
    // message, or a general one, is shown for 4 s.
    if (!ergebnis.geaendert) {
        endphase(Phase::fehler(ergebnis.meldung.value_or(tr("Bearbeitung fehlgeschlagen — nichts ersetzt."))), 4.0);
        co_return;
    }
    Zustellweg* const zustellweg = m_zustellweg;
    const Bearbeitungspaket paket{ergebnis.text, auswahl,    anweisung,
                                  motorLabel,    m_laufZiel, einfuegungVerwerfenBeginnen()};
    // As the dictation's, the edit's history entry is written before the first wait.
    auto zustellung = zustellweg->bearbeitungZustellen(paket);
    imVerlaufGesichert();
    m_zustellungLaeuft = true;
    const bool zugestellt = co_await zustellung;
    if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
        co_return;
    m_zustellungLaeuft = false;
    zustellungBeenden(zugestellt);
}
