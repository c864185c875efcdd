#pragma once

#include "audio/ModellUebernahme.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <optional>

class AppleModellStatus;
class Dialoge;
class Uhr;

// The ways on when the device recogniser's speech model cannot be fetched (no network, the model
// hub unreachable): the download once more, or a model file the user already has, taken after its
// checksum matched — the speech model itself, or a Whisper model, with which Whisper becomes the
// engine. (The third way, the cloud with the user's key, is the key field.) The onboarding's
// first-recording page and the settings' device card each keep one. Main thread.
class SprachmodellAusweg : public QObject {
    Q_OBJECT
public:
    // What a taken file was.
    struct Uebernahme {
        bool sprachmodell = true; // else a Whisper model
        QString titel;            // the Whisper model's title
    };
    using Ergebnis = tl::expected<Uebernahme, ModellUebernahme::Fehler>;

    struct Dienste {
        // Runs the speech model's check (and download) once more and awaits its end: none when the
        // model is ready, else why not, in one German line.
        std::function<QCoro::Task<std::optional<QString>>()> erneutVersuchen;
        Dialoge* dialoge = nullptr;
        // Takes the file as the model it is and puts it to use (`systemUebernehmen` in the application).
        std::function<QCoro::Task<Ergebnis>(QString pfad)> uebernehmen;
        // The time of day a retry names.
        Uhr* uhr = nullptr;
    };
    // Takes a file for the application's speech model or one of its Whisper cards and puts it to
    // use: the speech model is checked again, a Whisper model is chosen and becomes the engine.
    static QCoro::Task<Ergebnis> systemUebernehmen(QString pfad);
    // The check of the application's speech model once more, until it is ready or has failed.
    static QCoro::Task<std::optional<QString>> systemPruefen(AppleModellStatus* status);

    explicit SprachmodellAusweg(Dienste dienste, QObject* parent = nullptr);
    ~SprachmodellAusweg() override;

    // Starts the check once more; while it runs `laeuft` holds and `meldung` says so, then
    // `meldung` tells its outcome with the time it was tried, so a retry that fails the same way
    // as before still shows that it ran.
    void erneutVersuchen();
    // Asks for the file and takes it; the outcome stands in `meldung`.
    QCoro::Task<> dateiWaehlen();
    bool laeuft() const { return m_laeuft; }
    const std::optional<QString>& meldung() const { return m_meldung; }
    bool meldungIstFehler() const { return m_fehler; }

    // Which files are meant, for the text beside the button.
    static QString dateiHinweis();
    static QString meldungFuer(const Ergebnis& ergebnis);

Q_SIGNALS:
    void geaendert();

private:
    Dienste m_dienste;
    bool m_laeuft = false;
    std::optional<QString> m_meldung;
    bool m_fehler = false;
    std::shared_ptr<bool> m_lebt = std::make_shared<bool>(true);
};
