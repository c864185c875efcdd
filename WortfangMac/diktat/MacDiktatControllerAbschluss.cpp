#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/PufferZaehler.h"
#include "audio/TranscriptionRun.h"
#include "diktat/DiktatMotoren.h"
#include "diktat/Mitschnittbefund.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

QString eineStelle(double wert)
{
    return QString::number(wert, 'f', 1);
}

QString ohneRand(const QString& text)
{
    return Zeichenklassen::ohneRand(text).toString();
}

// The shortest decimal form that reads back as the same 32-bit value.
QString kuerzesteForm(float wert)
{
    char puffer[32];
    const auto ende = std::to_chars(puffer, puffer + sizeof(puffer), wert);
    return QString::fromLatin1(puffer, ende.ptr - puffer);
}

QCoro::Task<tl::expected<QString, ErkennerFehler>> keinLauf()
{
    co_return QString();
}

} // namespace

QCoro::Task<MacDiktatController::FinishAusgang> MacDiktatController::finishRennen(std::shared_ptr<TranscriptionRun> run,
                                                                                  double frist, Abbruch abbruch)
{
    using Ergebnis = tl::expected<QString, ErkennerFehler>;
    // Exactly one outcome counts: the run's text or error, or the deadline; a late text is dropped.
    const std::function<QCoro::Task<Ergebnis>(Abbruch)> arbeit = [run](Abbruch a) {
        return run ? run->finish(a) : keinLauf();
    };
    const Wettlauf<Ergebnis> lauf =
        co_await gegenFrist<Ergebnis>(uhr(), std::chrono::milliseconds(std::llround(frist * 1000.0)), abbruch, arbeit);
    if (lauf.ausgang == Ausgang::gewonnen && lauf.wert) {
        if (*lauf.wert)
            co_return FinishAusgang{Rennausgang::text, **lauf.wert, QString()};
        co_return FinishAusgang{Rennausgang::fehler, QString(), lauf.wert->error().beschreibung()};
    }
    co_return FinishAusgang{Rennausgang::frist, QString(), QString()};
}

QCoro::Task<> MacDiktatController::abschliessenUndZustellen(Abbruch abbruch, double dauer, QDateTime endzeit,
                                                            Stufenzeiten stufen)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    // What the sound server still holds for the recording goes into it before anything reads it.
    const bool ausgeklungen = co_await m_kette.quelleAusklingen(abbruch);
    if (!ausgeklungen || !w.gilt())
        co_return;

    QString transkript;
    const std::shared_ptr<TranscriptionRun> run = m_run;
    const int n = m_kette.diktatPufferZaehler->anzahl();
    bool haengt = false;
    std::optional<QString> analyzerFehler;

    // A. The on-device recogniser's text.
    if (n == 0) {
        DiagnoseLog::schreiben(QStringLiteral("Abschluss übersprungen: kein einziger Puffer in ") + eineStelle(dauer) +
                               QStringLiteral(" s Aufnahme — der Analyzer hat nichts zu finalisieren"));
        transkript = run ? run->cancelAndSalvageText() : QString();
    } else {
        const bool leise = (m_kette.pegelSpitze && *m_kette.pegelSpitze < stilleSchwelle) || dauer < 0.4;
        const double frist = leise ? 1.5 : 8.0;
        const FinishAusgang ausgang = co_await finishRennen(run, frist, abbruch);
        if (!w.gilt())
            co_return;
        if (ausgang.art == Rennausgang::text) {
            transkript = ausgang.text;
        } else {
            const QString fehler =
                ausgang.art == Rennausgang::frist
                    ? QStringLiteral("MacDiktat 408: ") +
                          formatiert(QStringLiteral("Analyzer-Abschluss hängt (über %.1f s)"), {frist})
                    : ausgang.fehler;
            if (run)
                run->cancel();
            const QString gerettet = ohneRand(m_liveText);
            if (!gerettet.isEmpty()) {
                transkript = gerettet;
                DiagnoseLog::schreiben(QStringLiteral("finish()-Frist/Fehler (") + fehler + QStringLiteral(") — ") +
                                       QString::number(Grapheme::anzahl(gerettet)) +
                                       QStringLiteral(" Zeichen Live-Text gerettet"));
            } else {
                DiagnoseLog::schreiben(QStringLiteral("finish()-Frist/Fehler (") + fehler +
                                       QStringLiteral(") — kein Live-Text zum Retten"));
                analyzerFehler = fehler;
            }
            haengt = true;
        }
    }
    if (m_run == run)
        m_run.reset();
    if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
        co_return; // an abort or discard took over; the recording file is its business

    // D. The recording file.
    QString motorLabel = QStringLiteral("Apple");
    std::optional<QString> meldung;
    bool zuKurz = false;
    // The chosen engine listened to the recording and found no words in it.
    bool nichtsGehoert = false;
    std::optional<QString> gerettetNach;
    std::optional<DictationAudioFile::Bilanz> bilanz;
    std::optional<Mitschnittbefund> befund;
    // What the file lacks against the recording, and why, in the words the user is told.
    std::optional<QString> kuerzung;
    const bool ohneSprache = n == 0 || (m_kette.pegelSpitze && *m_kette.pegelSpitze < stilleSchwelle);
    if (const std::shared_ptr<DictationAudioFile> datei = m_kette.fileBox->herausnehmen()) {
        bilanz = datei->schliessen();
        stufen.bis(Stufenzeiten::Stufe::datei, stufen.beginn());
        m_kette.letzterMitschnitt = bilanz->url;
        befund = Mitschnittbefund::pruefen(*bilanz, dauer, m_kette.stoerung, m_kette.fehlzeit, m_kette.letzteLaufzeit);
        const int fehlend = datei->schreibfehler() + datei->formatAbweichungen();
        if (fehlend >= 1)
            DiagnoseLog::schreiben(
                QStringLiteral("Mitschnitt unvollständig: ") + QString::number(fehlend) +
                QStringLiteral(" Puffer nicht geschrieben — der Datei-Motor hört nur einen Teil der ") +
                eineStelle(dauer) + QStringLiteral(" s"));
        DiagnoseLog::schreiben(QStringLiteral("Mitschnitt an ") + m_laufenderMotor.label() + QStringLiteral(": ") +
                               bilanz->beschreibung() + QStringLiteral(" — Aufnahme ") + eineStelle(dauer) +
                               QStringLiteral(" s"));
        if (befund->fehlzeit > Mitschnittbefund::bemerkteLuecke)
            DiagnoseLog::schreiben(QStringLiteral("Mitschnitt: die Aufnahmekette lief ") +
                                   eineStelle(befund->fehlzeit) +
                                   QStringLiteral(" s ohne Abtastwerte (Quelle ausgesetzt oder stehengeblieben)"));
        if (bilanz->sekunden > 0 && dauer > 1.0 && std::abs(bilanz->sekunden - dauer) > std::max(0.5, 0.15 * dauer))
            DiagnoseLog::schreiben(QStringLiteral("Mitschnitt-Dauer weicht ab: Datei ") + eineStelle(bilanz->sekunden) +
                                   QStringLiteral(" s gegen ") + eineStelle(dauer) +
                                   QStringLiteral(" s Aufnahme — der Datei-Motor hört eine andere Zeit, als gesprochen "
                                                  "wurde"));
        // A file that holds nothing, or one a failure ended before anything was said, has nothing
        // for an engine to hear: it is not sent anywhere.
        const bool nichtsZuHoeren = n > 0 && (befund->leer() || (befund->vorzeitigBeendet() && ohneSprache));
        if (nichtsZuHoeren)
            DiagnoseLog::schreiben(
                QStringLiteral("Mitschnitt ohne Hörbares (") +
                (befund->leer() ? QStringLiteral("leer") : QStringLiteral("vor dem Sprechen beendet")) +
                QStringLiteral(") — ") + m_laufenderMotor.label() + QStringLiteral(" nicht befragt"));

        // E. The engine.
        if (nichtsZuHoeren) {
            // The end of the run tells why (F, H).
        } else if (m_laufenderMotor == MacMotor::whisperLokal) {
            if (n == 0) {
                zuKurz = dauer < 0.7;
            } else if (dauer < 0.7) {
                DiagnoseLog::schreiben(
                    QStringLiteral("WhisperMac übersprungen: Aufnahme < 0,7 s (Halluzinations-Schutz)"));
                zuKurz = true;
            } else if (m_umgebung.motoren->whisperBereit()) {
                const Stufenzeiten::Zeitpunkt motorBeginn = stufen.jetzt();
                // The limit is for a run that hangs: one that moves on goes to its end, however long
                // the recording (on a CPU a large model takes about as long as the speech), and a run
                // that takes a while shows the overlay how far it has come. A discard stops it.
                Uhr* laufUhr = &uhr();
                const auto laufBeginn = laufUhr->monoton();
                const auto zeigen = [](double anteil) {
                    Rueckmeldung::shared().hinweisZeigen(
                        formatiert(tr("Whisper: %lld %% transkribiert"), {qint64(std::lround(anteil * 100))}),
                        HinweisArt::info);
                };
                // Whisper tells the start of its first window at once, and the next report may be a
                // minute away: what came in the first 3 s is shown when they have passed.
                auto frueherStand = std::make_shared<std::optional<double>>();
                QObject ersteSekunden;
                einmalig(*laufUhr, &ersteSekunden, std::chrono::seconds(3), [frueherStand, zeigen] {
                    if (*frueherStand)
                        zeigen(**frueherStand);
                });
                auto lauf = m_umgebung.motoren->whisperTranskribiere(
                    bilanz->url, m_laufSprache, std::max(60.0, 0.15 * dauer), abbruch,
                    [laufUhr, laufBeginn, frueherStand, zeigen](double anteil) {
                        if (laufUhr->monoton() - laufBeginn < std::chrono::seconds(3))
                            *frueherStand = anteil;
                        else
                            zeigen(anteil);
                    });
                const std::optional<QString> text = co_await lauf;
                stufen.bis(Stufenzeiten::Stufe::motor, motorBeginn);
                // A discard during the wait has kept the recording; nothing here may touch it.
                if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
                    co_return;
                if (text && text->isEmpty()) {
                    DiagnoseLog::schreiben(QStringLiteral("WhisperMac: LEERES Ergebnis bei ") + eineStelle(dauer) +
                                           QStringLiteral(" s Aufnahme — Fallback auf die Geräte-Erkennung"));
                    nichtsGehoert = true;
                }
                if (!text || text->isEmpty()) {
                    meldung = rueckfallMeldung(tr("Whisper fehlgeschlagen"), run != nullptr);
                } else {
                    transkript = *text;
                    motorLabel = QStringLiteral("Whisper");
                }
            } else {
                const std::optional<QString> ladefehler = m_umgebung.motoren->whisperLadefehler();
                m_umgebung.motoren->whisperLaden();
                if (ladefehler) {
                    DiagnoseLog::schreiben(QStringLiteral("WhisperMac-Laden gescheitert (") + *ladefehler +
                                           QStringLiteral(") — Geräte-Erkennung; Ladeversuch läuft weiter bzw. hängt "
                                                          "(nach echtem Fehlschlag: neu angestoßen)"));
                    meldung = rueckfallMeldung(tr("Whisper-Modell konnte nicht geladen werden"), run != nullptr);
                } else {
                    DiagnoseLog::schreiben(QStringLiteral(
                        "WhisperMac nicht bereit — Sofort-Zustellung per Geräte-Erkennung, Laden läuft weiter"));
                    meldung = rueckfallMeldung(tr("Whisper lädt noch (nach Start/Update ~2–3 Min)"), run != nullptr);
                }
            }
        } else if (m_laufenderMotor == MacMotor::cloud && n > 0) {
            const std::optional<QString> schluessel = Einstellungen::openAISchluessel();
            if (schluessel && !schluessel->isEmpty()) {
                const auto netzwarten = std::make_shared<HttpAufruf::Netzwarten>();
                const Stufenzeiten::Zeitpunkt motorBeginn = stufen.jetzt();
                // A named task: g++ 12 destroys temporaries of a co_await expression twice.
                auto anfrage = m_umgebung.motoren->cloudTranskribiere(bilanz->url, m_laufSprache, abbruch, netzwarten);
                const auto text = co_await anfrage;
                stufen.bis(Stufenzeiten::Stufe::motor, motorBeginn);
                // The server's time is not the program's: the engine keeps only its own work.
                stufen.umbuchen(Stufenzeiten::Stufe::motor, Stufenzeiten::Stufe::netz, netzwarten->dauer);
                if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
                    co_return;
                if (!text) {
                    nichtsGehoert = text.error().fall == CloudTranscriberError::Fall::emptyResult;
                    meldung = rueckfallMeldung(text.error().kurztext(), run != nullptr);
                } else {
                    transkript = *text;
                    motorLabel = QStringLiteral("Cloud");
                }
            }
        }

        // F. The recording's fate, decided once. What holds no speech, or nothing at all, goes at
        // once. What the finish could not fully use is rescued: nothing recognised, a file that
        // lacks part of the recording, or a text that is not the chosen engine's (it failed, or the
        // on-device finish hung). The rest goes once the history holds its text.
        const bool nichtVollGenutzt = ohneRand(transkript).isEmpty() || befund->unvollstaendig() ||
                                      (motorLabel == QStringLiteral("Apple") && (haengt || meldung));
        // What was lost is told, and why; in silence only where its cause is known, or the chain saw
        // its stream run without samples (a cut before anything was said, or a source that made
        // nothing while the words were spoken, is no silence).
        const bool lueckeGesehen = befund->stoerung || befund->fehlzeit > Mitschnittbefund::bemerkteLuecke;
        if (befund->unvollstaendig() && (!ohneSprache || (n > 0 && lueckeGesehen)))
            kuerzung = befund->satz();
        if (ohneSprache || befund->leer()) {
            QFile::remove(bilanz->url);
            m_kette.letzterMitschnitt.reset();
        } else if (nichtVollGenutzt) {
            gerettetNach = rettungsnetz(bilanz->url);
            if (gerettetNach)
                DiagnoseLog::schreiben(QStringLiteral("Rettungsnetz: Aufnahme gesichert als ") +
                                       QFileInfo(*gerettetNach).fileName());
            m_kette.letzterMitschnitt.reset();
        }
    } else {
        // Without a file the stage ends with the recogniser's finish.
        stufen.bis(Stufenzeiten::Stufe::datei, stufen.beginn());
    }

    // G. One fallback message per run.
    std::optional<QString> rueckfall = meldung;
    if (!rueckfall && haengt && motorLabel == QStringLiteral("Apple"))
        rueckfall =
            tr("Abschluss der Geräte-Erkennung hing — sichtbarer Live-Text eingefügt, Ende evtl. unvollständig.");
    // Why the chosen engine could not give the text, also where the stall's message is the one shown.
    std::optional<QString> motorRueckfall = meldung;
    if (!motorRueckfall && m_laufenderMotor == MacMotor::cloud) {
        if (const std::optional<QString> grund = ohneCloudSchluessel())
            motorRueckfall = rueckfallMeldung(*grund, run != nullptr);
    }
    if (!rueckfall)
        rueckfall = motorRueckfall;
    // The run's one message: what the recording lacks first, then whose text stands in.
    std::optional<QString> laufMeldung = rueckfall;
    if (kuerzung)
        laufMeldung = rueckfall ? *kuerzung + u' ' + *rueckfall : *kuerzung;

    if (!w.gilt() || !m_phase.ist(Phase::Fall::verarbeitet))
        co_return;
    if (motorRueckfall)
        motorRueckfallProtokollieren(*motorRueckfall, run != nullptr, transkript);

    // Silence guard: a text recognised in silence is not trusted.
    QString getrimmt = ohneRand(transkript);
    bool stille = false;
    if (!getrimmt.isEmpty() && m_kette.pegelSpitze && *m_kette.pegelSpitze < stilleSchwelle) {
        DiagnoseLog::schreiben(QStringLiteral("Stille-Wache: Spitzenpegel ") + kuerzesteForm(*m_kette.pegelSpitze) +
                               QStringLiteral(" unter 0.01 — verworfen: ") +
                               QString::number(Grapheme::anzahl(getrimmt)) + QStringLiteral(" Zeichen"));
        getrimmt.clear();
        stille = true;
    }

    if (!getrimmt.isEmpty()) {
        // Until the delivery has put it into the history, the end of the program keeps it there.
        m_offenesTranskript = OffenesTranskript{getrimmt, motorLabel};
        co_await textZustellen(abbruch, getrimmt, motorLabel, laufMeldung, gerettetNach, dauer, endzeit, stufen);
        // Also where nothing went out (a lone signal word, a failed edit).
        if (w.gilt())
            imVerlaufGesichert();
        co_return;
    }

    // H. The empty result.
    if (analyzerFehler)
        DiagnoseLog::schreiben(QStringLiteral("Mac-Diktat leer, Analyzer-Fehler: ") + *analyzerFehler);
    setLiveText(QString());
    // Where the chosen engine failed and nothing stood in for it, nothing was listened to at all;
    // an engine that listened and heard no words did not fail.
    // The cloud's own message for an empty result already says nothing was understood; it stands
    // without the head instead of saying it twice.
    const bool kopfImGrund = nichtsGehoert && m_laufenderMotor == MacMotor::cloud;
    const QString kopf = zuKurz                                       ? tr("Aufnahme zu kurz (unter 0,7 s)")
                         : kopfImGrund                                ? QString()
                         : (motorRueckfall && !run && !nichtsGehoert) ? tr("Keine Erkennung")
                                                                      : tr("Nichts verstanden");
    if (gerettetNach) {
        gerettetMelden(kopf, laufMeldung, *gerettetNach);
        endphase(Phase::fehler(QString()), 4.0);
        co_return;
    }
    // What the recording lost is told also where nothing was heard; an engine's fallback only where
    // there was something to hear.
    std::optional<QString> getragen = (n == 0 || stille) ? std::nullopt : rueckfall;
    if (kuerzung)
        getragen = getragen ? *kuerzung + u' ' + *getragen : *kuerzung;
    // A failure ended the recording before anything was said: its cause is what the user needs.
    if (kuerzung && befund && befund->vorzeitigBeendet())
        endphase(Phase::fehler(*getragen), 4.0);
    else if (zuKurz)
        endphase(Phase::fehler(tr("Aufnahme zu kurz")), getragen ? 4.0 : 1.5);
    else if (n == 0 && dauer >= 0.7)
        endphase(Phase::fehler(tr("Wortfang hört keinen Ton — Mikrofon in den Systemeinstellungen prüfen.")), 4.0);
    else if (getragen)
        endphase(Phase::fehler(kopf.isEmpty() ? *getragen : formatiert(tr("%1$@ — %2$@"), {kopf, *getragen})), 4.0);
    else
        endphase(Phase::fehler(tr("Nichts verstanden")), 1.5);
}

void MacDiktatController::imVerlaufGesichert()
{
    m_offenesTranskript.reset();
    if (const std::optional<QString> aufnahme = std::exchange(m_kette.letzterMitschnitt, std::nullopt))
        QFile::remove(*aufnahme);
}
