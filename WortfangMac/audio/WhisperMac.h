#pragma once

#include "audio/SchlafSperre.h"
#include "audio/WhisperFehler.h"
#include "audio/WhisperLadung.h"
#include "audio/WhisperModellKarte.h"
#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Uhr;
class UserDefaults;
class WhisperMotor;

// The local Whisper engine: the model cards, the chosen variant ("macWhisperModell"), the models
// on disk under <data folder>/Modelle, their download from the model hub (to "*.part", checked
// against the card's pinned SHA-1, renamed into place), the load into a whisper.cpp engine (the
// file is checked again before whisper.cpp parses it; a mismatch counts as a defective model and
// is downloaded again), the watch of a load that hangs, the unload when the engine setting leaves
// Whisper, and the transcription of a recording.
//
// One shared instance, created on first use, used on the main thread only; the published getters
// have change signals. The hub's base address is https://huggingface.co/ggerganov/whisper.cpp/
// resolve/main unless WORTFANG_MODELL_BASIS names another (https, or http to the loopback
// address only), read when a download starts.
//
// Work that a newer request supersedes is guarded by `ladeGeneration()`: every load start,
// selection of another variant, deletion of the loaded or loading variant and unload raises it,
// and nothing an older load still finishes is applied.
class WhisperMac : public QObject {
    Q_OBJECT
public:
    // What the instance is built on; `system()` for the application, other values in tests.
    struct Umgebung {
        QString modellOrdner;             // the "Modelle" folder
        QList<WhisperModellKarte> karten; // the card table
        QString hubBasis;                 // empty: the default or WORTFANG_MODELL_BASIS
        quint64 arbeitsspeicher = 0;      // installed physical memory in bytes
        Uhr* uhr = nullptr;
        SchlafSperre* schlafSperre = nullptr;
        int threads = 0;                 // whisper.cpp threads; 0: from the cores and load at each run
        bool temperaturRueckfall = true; // the 0.2 steps after a failed decode (tests switch them off)

        static Umgebung system();
    };

    static WhisperMac& shared();
    WhisperMac(Umgebung umgebung, UserDefaults& defaults, QObject* parent = nullptr);
    ~WhisperMac() override;

    // Published state.
    const std::optional<QString>& sprachHinweis() const { return m_sprachHinweis; }
    qint64 belegteBytes() const { return m_belegteBytes; }
    const QString& statusText() const { return m_statusText; }
    const QMap<QString, double>& downloadFortschritt() const { return m_downloadFortschritt; }
    const QSet<QString>& vorhandeneVarianten() const { return m_vorhandeneVarianten; }
    const QString& gewaehlteVariante() const { return m_gewaehlteVariante; }
    const std::optional<QString>& ladendeVariante() const { return m_ladendeVariante; }

    // The engine.
    bool istBereit() const;
    std::shared_ptr<WhisperMotor> loadedKit() const { return m_loadedKit; }
    const std::optional<QString>& geladeneVariante() const { return m_geladeneVariante; }
    const std::optional<WhisperFehler>& lastLoadError() const { return m_lastLoadError; }
    const std::optional<WhisperFehler>& letzterFehlschlag() const { return m_letzterFehlschlag; }
    int ladeGeneration() const { return m_ladeGeneration; }
    // Load activities currently held (one per generation).
    int aktiveAktivitaeten() const { return int(m_ladeAktivitaeten.size()); }

    // Starts loading the chosen variant unless a load of it exists (running, hanging or
    // finished), which it returns. Callers may drop the result.
    std::shared_ptr<WhisperLadung> ladenFallsNoetig();
    // Selects a card's variant and loads it; an id no card has changes nothing.
    void waehleVariante(const QString& variante);
    // Removes a variant's folder unless it is downloading or loading.
    void loescheVariante(const QString& variante);

    // How far a run has come: the share of the recording done (0 to 1), told on the main thread as
    // the first window begins (0) and whenever it grows.
    using Fortschritt = std::function<void(double anteil)>;

    // The recognised text of a recording (possibly empty), or none when the model is not (or no
    // longer) ready, the engine fails, whisper.cpp computes nothing for `fristOhneFortschrittSekunden`
    // (a run that computes is never cut, however long the recording or one window: on a busy CPU a
    // large model may take a minute per window), or `abbruch` or the program's end stops it.
    // `sprache` is the dictation's language code ("de-DE"). Returns only once the engine has
    // stopped; a stop reaches whisper.cpp within one operation of its graphs.
    QCoro::Task<std::optional<QString>> transkribiere(QString datei, QString sprache,
                                                      double fristOhneFortschrittSekunden,
                                                      Abbruch abbruch = Abbruch::nie(), Fortschritt fortschritt = {});

    // The Whisper language of a dictation language code, none when whisper.cpp does not know it.
    static std::optional<QString> whisperSprache(const QString& sprachCode);

    QString speicherText() const;
    QString empfehlungText() const;

    const QList<WhisperModellKarte>& karten() const { return m_umgebung.karten; }
    // <Modelle>/models/ggerganov/whisper.cpp/<variante>; empty for an invalid id.
    QString variantenOrdner(const QString& variante) const;
    QString modellDatei(const QString& variante) const;
    QUrl downloadAdresse(const QString& variante) const;

    // The checks that follow a change of the settings (engine switch, language hint). The
    // instance runs them itself, queued, for every change of the standard settings.
    void einstellungenPruefen();

Q_SIGNALS:
    void sprachHinweisGeaendert();
    void belegteBytesGeaendert();
    void statusTextGeaendert();
    void downloadFortschrittGeaendert();
    void vorhandeneVariantenGeaendert();
    void gewaehlteVarianteGeaendert();
    void ladendeVarianteGeaendert();
    // loadedKit, geladeneVariante, lastLoadError or letzterFehlschlag changed.
    void motorGeaendert();

private:
    void setStatusText(const QString& text);
    void setLadendeVariante(std::optional<QString> v);
    void setFortschritt(const QString& variante, std::optional<double> anteil);
    void vorhandeneVariantenSuchen();
    qint64 belegteBytesBerechnen() const;
    bool vollstaendig(const QString& variante) const;
    void sprachHinweisBerechnen();
    void motorWechselPruefen();
    void zuruecksetzen(bool fehlerAuchLoeschen);
    void alleAktivitaetenBeenden();
    void aktivitaetBeenden(int generation);
    std::optional<qint64> freierSpeicher() const;
    QString sprachCode() const;
    QString titel(const QString& variante) const;

    QCoro::Task<std::optional<QString>> transkription(QString datei, QString sprache,
                                                      double fristOhneFortschrittSekunden, Abbruch abbruch,
                                                      Fortschritt fortschritt);
    QCoro::Task<> ladeAufgabe(std::shared_ptr<WhisperLadung> ladung);
    QCoro::Task<WhisperLadung::Ergebnis> herunterladen(QString variante, std::shared_ptr<WhisperLadung> ladung);
    QCoro::Task<WhisperLadung::Ergebnis> initialisieren(QString pfad, QByteArray sha1, Abbruch abbruch);
    QCoro::Task<> ladeFristWaechter(int generation, QString variante);
    bool aktuell(int generation) const { return generation == m_ladeGeneration; }

    Umgebung m_umgebung;
    UserDefaults& m_defaults;

    std::optional<QString> m_sprachHinweis;
    qint64 m_belegteBytes = 0;
    QString m_statusText;
    QMap<QString, double> m_downloadFortschritt;
    QSet<QString> m_vorhandeneVarianten;
    QString m_gewaehlteVariante;
    std::optional<QString> m_ladendeVariante;
    std::shared_ptr<WhisperMotor> m_loadedKit;
    std::optional<QString> m_geladeneVariante;
    std::optional<WhisperFehler> m_lastLoadError;
    std::optional<WhisperFehler> m_letzterFehlschlag;
    std::shared_ptr<WhisperLadung> m_loadTask;
    std::optional<QString> m_loadTaskVariante;
    QString m_letzterMotor;
    QString m_letzteSprache;
    int m_ladeGeneration = 0;
    std::map<int, std::unique_ptr<SchlafSperre::Aktivitaet>> m_ladeAktivitaeten;
    Abbruch m_lebensdauer; // cancelled with the instance: ends the watches still asleep
};
