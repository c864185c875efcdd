// The transcription of WhisperMac: one recording, raced against its time limit.
#include "audio/WhisperMac.h"

#include "audio/WhisperDecodierung.h"
#include "audio/linux/AufnahmeLeser.h"
#include "audio/linux/WhisperMotor.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Feierabend.h"
#include "grund/Hintergrund.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "textregeln/Sprachprofil.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFutureWatcher>
#include <QPointer>

#include <future>

namespace {

using Lauf = tl::expected<QStringList, QString>;

} // namespace

// A plain function in front of the coroutine: g++ 12 destroys some temporaries of a caller's
// co_await expression twice when they become a coroutine's parameters.
QCoro::Task<std::optional<QString>> WhisperMac::transkribiere(QString datei, QString sprache,
                                                              double fristOhneFortschrittSekunden, Abbruch abbruch,
                                                              Fortschritt fortschritt)
{
    return transkription(std::move(datei), std::move(sprache), fristOhneFortschrittSekunden, std::move(abbruch),
                         std::move(fortschritt));
}

QCoro::Task<std::optional<QString>> WhisperMac::transkription(QString datei, QString sprache,
                                                              double fristOhneFortschrittSekunden, Abbruch abbruch,
                                                              Fortschritt fortschritt)
{
    if (!istBereit()) {
        DiagnoseLog::schreiben(
            QStringLiteral("WhisperMac: Modell beim Transkriptions-Aufruf nicht (mehr) bereit — Geräte-Erkennung"));
        co_return std::nullopt;
    }
    // The engine is taken once: a reset during the run does not stop it.
    const std::shared_ptr<WhisperMotor> motor = m_loadedKit;
    Uhr& uhr = *m_umgebung.uhr;

    const std::optional<QString> whisper = whisperSprache(sprache);
    if (!whisper)
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac: „") + sprache +
                               QStringLiteral("“ ist Whisper nicht als Sprache bekannt — Modell bestimmt selbst"));
    if (!motor->mehrsprachig() && Sprachprofil(sprache).sprachCode != QStringLiteral("en"))
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac: geladenes Modell ist NUR englisch, eingestellt ist ") +
                               sprache + QStringLiteral(" — das Ergebnis wird englisch sein"));
    // The vocabulary prompt is counted, not sent: primed decoding made Whisper repeat the terms.
    const QStringList begriffe = Einstellungen::eigenerWortschatz();
    const int promptTokens = begriffe.isEmpty() ? 0 : motor->promptTokens(WhisperDecodierung::promptText(begriffe));
    // Threads chosen for this run, not at start-up: the machine's load changes. 0: chosen while the
    // recording is read, from a look at the machine that takes a tenth of a second.
    const WhisperMotor::Optionen optionen =
        WhisperDecodierung::optionen(whisper, std::max(0, m_umgebung.threads), m_umgebung.temperaturRueckfall);

    // The limit is for a run that has stalled. whisper.cpp counts every step it computes, many a
    // second even inside a window's encoder pass, which on a busy CPU may take a minute: the clock
    // looks at the count once per limit and cuts the run only when it has not moved since.
    const auto frist = std::chrono::milliseconds(qint64(std::max(0.0, fristOhneFortschrittSekunden) * 1000.0));
    auto ziel = std::make_shared<Zielsignal>();
    Zielsignal* z = ziel.get();
    std::unique_ptr<Wecker> wecker = uhr.wecker();
    Wecker* w = wecker.get();
    auto lebenszeichen = std::make_shared<WhisperMotor::Lebenszeichen>(0);
    auto gesehen = std::make_shared<quint64>(0);
    auto stand = std::make_shared<std::optional<double>>();
    // On the main thread, for each report of the engine: the first (the first window begins, 0 %)
    // and every one that goes further.
    const auto weiter = std::make_shared<std::function<void(double)>>([z, stand, fortschritt](double a) {
        if (z->entschieden() || (*stand && a <= **stand))
            return;
        *stand = a;
        if (fortschritt)
            fortschritt(a);
    });

    auto abbruchFlagge = std::make_shared<std::atomic<bool>>(false);
    QFuture<Lauf> arbeit = imHintergrund([datei, motor, optionen, abbruchFlagge, lebenszeichen, z, weiter]() -> Lauf {
        // whisper.cpp's working memory is made, and the threads are chosen, while the file is read:
        // each takes up to a tenth of a second.
        std::future<std::unique_ptr<WhisperMotor::Arbeitsplatz>> platz =
            std::async(std::launch::async, [motor] { return motor->arbeitsplatz(); });
        std::future<int> threads;
        if (optionen.threads <= 0)
            threads =
                std::async(std::launch::async, [] { return WhisperMotor::threads(WhisperMotor::Einsatz::aufnahme); });
        auto audio = AufnahmeLeser::lesen(datei, AudioFormat::sprache());
        const std::unique_ptr<WhisperMotor::Arbeitsplatz> arbeitsplatz = platz.get();
        WhisperMotor::Optionen o = optionen;
        if (threads.valid())
            o.threads = threads.get();
        if (!audio)
            return tl::unexpected(audio.error());
        const float* proben = audio->kanal(0);
        const std::vector<float> mono(proben, proben + audio->laenge());
        // The signal object outlives the run: the task below ends only after the run.
        const WhisperMotor::Fortschritt melden = [z, weiter](double anteil) {
            QMetaObject::invokeMethod(
                z, [weiter, anteil] { (*weiter)(anteil); }, Qt::QueuedConnection);
        };
        return motor->transkribieren(mono, o, abbruchFlagge.get(), arbeitsplatz.get(), melden, lebenszeichen.get());
    });

    QObject::connect(w, &Wecker::abgelaufen, z, [z, lebenszeichen, gesehen] {
        const quint64 jetzt = lebenszeichen->load(std::memory_order_relaxed);
        if (jetzt == *gesehen)
            z->melden(int(Ausgang::fristAbgelaufen));
        *gesehen = jetzt;
    });
    auto* beobachter = new QFutureWatcher<Lauf>(z);
    QObject::connect(beobachter, &QFutureWatcherBase::finished, z, [z] { z->melden(int(Ausgang::gewonnen)); });
    beobachter->setFuture(arbeit);
    // A discard or the program's end stops the engine at once, not only once this task resumes.
    const auto stoppen = [z, abbruchFlagge] {
        abbruchFlagge->store(true);
        z->melden(int(Ausgang::abgebrochen));
    };
    const quint64 abbruchId = abbruch.beiAbbruch(z, stoppen);
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(z, stoppen);
    wecker->starten(frist, true);
    int ausgang = z->ausgang();
    if (!z->entschieden()) {
        auto ende = qCoro(z, &Zielsignal::fertig);
        ausgang = co_await ende;
    }
    abbruch.loesen(abbruchId);
    Feierabend::abbruch().loesen(endeId);
    wecker->anhalten();

    if (ausgang != int(Ausgang::gewonnen)) {
        abbruchFlagge->store(true);
        co_await arbeit; // the engine stops at its next step; the call ends only after it
        const QString bei = QString::number(qRound(stand->value_or(0.0) * 100)) + QStringLiteral(" %");
        if (ausgang == int(Ausgang::abgebrochen))
            DiagnoseLog::schreiben(QStringLiteral("WhisperMac: Transkription abgebrochen bei ") + bei);
        else
            DiagnoseLog::schreiben(
                QStringLiteral("WhisperMac-Fehler: seit ") + QString::number(fristOhneFortschrittSekunden, 'f', 1) +
                QStringLiteral(" s kein Fortschritt (bei ") + bei + QStringLiteral(") — Transkription abgebrochen"));
        co_return std::nullopt;
    }
    const Lauf lauf = arbeit.result();
    // whisper.cpp tells the start of its last window, not the end of the run.
    if (lauf && stand->value_or(0.0) < 1.0 && fortschritt)
        fortschritt(1.0);
    if (!lauf) {
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac-Fehler: ") + lauf.error());
        co_return std::nullopt;
    }
    QStringList teile;
    for (const QString& segment : *lauf)
        if (const QString t = segment.trimmed(); !t.isEmpty())
            teile.append(t);
    const QString text = teile.join(u' ').trimmed();
    if (text.isEmpty())
        DiagnoseLog::schreiben(QStringLiteral("WhisperMac: leerer Text — ") + QString::number(lauf->size()) +
                               QStringLiteral(" Segmente, ") + QString::number(promptTokens) +
                               QStringLiteral(" Prompt-Token") +
                               (promptTokens > 0 ? QStringLiteral(" (ausgesetzt)") : QString()) +
                               QStringLiteral(", Audio: ") + WhisperDecodierung::audioDiagnose(datei));
    co_return text;
}
