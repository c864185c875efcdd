#pragma once

#include "diktat/DiktatMotoren.h"
#include "grund/Warten.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>

// Whisper and the cloud as scripted answers: what each returns, how long it takes on the test's
// clock, and what it was asked.
class TestDiktatMotoren final : public DiktatMotoren {
public:
    Uhr* uhr = nullptr;

    bool whisperIstBereit = false;
    int whisperLadungen = 0;
    std::optional<QString> ladefehler;
    std::optional<QString> whisperText;
    std::chrono::milliseconds whisperDauer{0};
    // Shares of the recording the run reports done, one after each equal part of `whisperDauer`.
    QList<double> whisperFortschritte;
    QStringList whisperDateien;
    QList<double> whisperFristen;
    // Whether the last run was stopped by its caller before its end.
    bool whisperAbgebrochen = false;

    tl::expected<QString, CloudTranscriberError> cloudErgebnis = QString();
    std::chrono::milliseconds cloudDauer{0};
    std::chrono::milliseconds cloudNetz{0}; // of cloudDauer, the part reported as the network's
    QStringList cloudDateien;
    // Called with each file the cloud is asked about, while it still lies there.
    std::function<void(const QString& datei)> beimHochladen;

    int modellPruefungen = 0;

    bool whisperBereit() override { return whisperIstBereit; }
    void whisperLaden() override { ++whisperLadungen; }
    std::optional<QString> whisperLadefehler() override { return ladefehler; }
    QCoro::Task<std::optional<QString>> whisperTranskribiere(QString datei, QString sprache,
                                                             double fristOhneFortschrittSekunden, Abbruch abbruch,
                                                             std::function<void(double)> fortschritt) override
    {
        Q_UNUSED(sprache);
        whisperDateien.append(datei);
        whisperFristen.append(fristOhneFortschrittSekunden);
        whisperAbgebrochen = false;
        QList<double> schritte = whisperFortschritte;
        // As whisper.cpp, which tells the start of its first window at once.
        if (!schritte.isEmpty() && schritte.first() == 0.0) {
            schritte.removeFirst();
            if (fortschritt)
                fortschritt(0.0);
        }
        const auto teil = whisperDauer / (schritte.size() + 1);
        for (qsizetype i = 0; i <= schritte.size(); ++i) {
            if (uhr && teil.count() > 0) {
                // Named before it is tested: g++ 12 frees this frame early when a co_await on a
                // temporary task stands in the condition and a cancellation resumes it later.
                const bool ausgeschlafen = co_await schlafen(*uhr, teil, abbruch);
                if (!ausgeschlafen) {
                    whisperAbgebrochen = true;
                    co_return std::nullopt;
                }
            }
            if (i < schritte.size() && fortschritt)
                fortschritt(schritte[i]);
        }
        // A copy: QCoro moves from a non-const lvalue handed to co_return, which would empty the
        // answer for every later call.
        co_return std::optional<QString>(whisperText);
    }
    QCoro::Task<tl::expected<QString, CloudTranscriberError>>
    cloudTranskribiere(QString datei, QString sprache, Abbruch abbruch,
                       std::shared_ptr<HttpAufruf::Netzwarten> netzwarten) override
    {
        Q_UNUSED(sprache);
        cloudDateien.append(datei);
        if (beimHochladen)
            beimHochladen(datei);
        if (netzwarten)
            netzwarten->dauer += cloudNetz;
        if (uhr && cloudDauer.count() > 0) {
            // Named before it is tested: g++ 12 frees this frame early when a co_await on a temporary
            // task stands in the condition and a cancellation resumes it later.
            const bool ausgeschlafen = co_await schlafen(*uhr, cloudDauer, abbruch);
            if (!ausgeschlafen)
                co_return tl::unexpected(CloudTranscriberError::netzOderZeit());
        }
        co_return tl::expected<QString, CloudTranscriberError>(cloudErgebnis);
    }
    void sprachmodellPruefen() override { ++modellPruefungen; }
};
