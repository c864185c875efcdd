#pragma once

#include "grund/Abbruch.h"
#include "verlauf/WortschatzWolke.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class Uhr;
class UserDefaults;
class Wecker;

// Keeps the replacement rules and the vocabulary text equal on all of the user's devices through
// one record in the user's sync folder (`WortschatzWolke`; WebDAV on Linux). Runs only while
// "wortschatzSync" is on: at start, on every activation of the application, every 1800 s, 3 s after
// the last local change, when the user switches it on, and on "Jetzt abgleichen". Each part
// (rules, vocabulary) is taken whole from one side, the two sides' terms and rules are never
// mixed: a part changed on one side only since it last matched the record goes to the other; a
// part changed on both sides goes by the newer change. A part left alone here never overwrites
// the record. Change times are kept on the server's clock (its answers' Date), so a device whose
// own clock is wrong decides nothing.
//
// One shared instance for the application, used on the main thread; tests make their own on a
// store, a clock and a cloud of their choice. Runs never overlap: a trigger that comes while one
// runs is dropped. A run under way or pending at the end of the process is dropped. The object's
// destruction cancels a running request; the run then ends without effect.
class WortschatzSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString letzterFehler READ letzterFehlerText NOTIFY letzterFehlerGeaendert)
    Q_PROPERTY(QDateTime letzterAbgleich READ letzterAbgleichZeit NOTIFY letzterAbgleichGeaendert)
    Q_PROPERTY(bool istAbgleichAktiv READ istAbgleichAktiv NOTIFY istAbgleichAktivGeaendert)
public:
    // The two synced parts.
    enum class Teil { ersetzungen, vokabular };

    // The outcome of one merge of a fetched record with the local data.
    struct MergeErgebnis {
        bool pushen = false; // the record was changed and must be saved
        std::optional<QString> gepushtesErsetzungenJSON;
        std::optional<QString> gepushtesVokabular;
        std::optional<QString> fehler; // a problem for the user
        friend bool operator==(const MergeErgebnis&, const MergeErgebnis&) = default;
    };

    static constexpr std::chrono::seconds intervall{1800};
    static constexpr std::chrono::seconds verzoegerung{3};
    // The largest rules text that is uploaded, in UTF-8 bytes.
    static constexpr qint64 ersetzungenGrenze = 512000;
    // How far this device's clock may be from the server's and count as the same: the server tells
    // its time in whole seconds.
    static constexpr std::chrono::seconds uhrGenauigkeit{2};
    // How far a change time may lie ahead of the server's clock and still be believed.
    static constexpr std::chrono::minutes zukunftsSpielraum{5};

    static const QString schalterSchluessel;      // "wortschatzSync"
    static const QString tsSchluesselErsetzungen; // "wortschatzTS.ersetzungen"
    static const QString tsSchluesselVokabular;   // "wortschatzTS.vokabular"
    static const QString vokabularSchluessel;     // "customVocabulary"

    WortschatzSync(UserDefaults& einstellungen, Uhr& uhr, std::unique_ptr<WortschatzWolke> wolke,
                   QObject* parent = nullptr);
    ~WortschatzSync() override;

    // On the standard settings, the system clock and the WebDAV folder of the settings.
    static WortschatzSync& shared();

    // Installs the activation trigger and the 1800 s timer once and starts a run; later calls do
    // nothing.
    void starten();
    // One run; returns when it has ended. Does nothing while the sync is off or a run is under way.
    QCoro::Task<> abgleichen();
    // After every local write of a part: stamps the part's change time (also while the sync is off,
    // so the edit still wins when the sync is switched on later) and, while the sync is on, runs a
    // sync 3 s after the last such report. A value equal to the one last synced changes nothing.
    void lokaleAenderung(Teil teil);
    // Sets both change times to 1970-01-01 00:00:01 UTC, so that any record wins over them.
    void zeitstempelZuruecksetzen();
    // When the user switches the sync on: clears the old problem, checks the account, runs.
    QCoro::Task<> eingeschaltet();
    // The folder's address, user or password changed: what a run found with the old ones (server
    // unreachable, login refused, password missing, the time of the last run) no longer holds, so
    // the problem text and the time go, and a run still under way sets neither, its answers having
    // come from the old access. The next run says what holds for the new one.
    void zugangGeaendert();

    // There is no container to prepare on Linux: the folder's settings are read at each run.
    static void containerVorlauf() {}

    // The text for `letzterFehler`.
    static QString fehlerText(const WortschatzWolke::Fehler& fehler);
    // The text of an account that cannot be used; none for a usable one.
    static std::optional<QString> kontoText(WortschatzWolke::Konto konto);

    const std::optional<QString>& letzterFehler() const { return m_letzterFehler; }
    const std::optional<QDateTime>& letzterAbgleich() const { return m_letzterAbgleich; }
    QString letzterFehlerText() const { return m_letzterFehler.value_or(QString()); }
    QDateTime letzterAbgleichZeit() const { return m_letzterAbgleich.value_or(QDateTime()); }
    bool istAbgleichAktiv() const { return m_aktiv; }
    bool eingeschaltetGesetzt() const;

    // ---- Record and merge ----

    // The stored rules as text: "[]" when missing or not UTF-8.
    QString ersetzungenJsonText() const;
    QString vokabularText() const;
    // The part's stored change time; the distant past when there is none.
    QDateTime lokalerZeitstempel(Teil teil) const;
    // Gives a part that has data but no change time the current time (before each fetch).
    void lokaleZeitstempelErgaenzen();
    // Merges a fetched record into the local data and the record, part by part.
    MergeErgebnis mergen(WortschatzDatensatz& datensatz);
    // This device's clock set to the server's, as the last run measured it: the clock of every
    // change time.
    QDateTime jetztAufServer() const;
    // A local change time as the merge weighs it: one more than `zukunftsSpielraum` ahead of the
    // server's clock counts as now.
    QDateTime aufServeruhr(const QDateTime& zeit) const;
    // A part's value as the merge compares it (the rules in the form they are stored in), hashed.
    static QString fingerabdruck(Teil teil, const QString& wert);
    // The part's fingerprint as it last matched the record; none before a first match with the
    // folder set now.
    std::optional<QString> abgleichStand(Teil teil) const;
    // The record made when there is none yet; `problem` is set when the rules are too large.
    WortschatzDatensatz neuerDatensatz(std::optional<QString>& problem) const;
    // The local value of each part known to equal the record; none at start.
    const std::optional<QString>& zuletztAbgeglichen(Teil teil) const;

    // What a record's "geraet" says: the host name, "Rechner" when there is none.
    static QString geraetName();
    // Earlier than every real time.
    static QDateTime ferneVergangenheit();

Q_SIGNALS:
    void letzterFehlerGeaendert();
    void letzterAbgleichGeaendert();
    void istAbgleichAktivGeaendert();

private:
    // What the merge does with one part: nothing, note that both sides hold the same, take the
    // record's value, or write the local one into the record; with the time to store locally or to
    // write into the record.
    enum class Richtung { nichts, gleich, uebernehmen, pushen };
    struct Entscheidung {
        Richtung richtung = Richtung::nichts;
        QDateTime zeit;
    };
    Entscheidung entscheiden(Teil teil, const std::optional<QString>& serverWert,
                             const std::optional<QDateTime>& serverZeit) const;
    // Keeps how far the server's clock is from this device's, as its latest answer told.
    void serveruhrMerken();
    void abgleichStaendeVergessen();
    QCoro::Task<bool> kontoPruefen();
    QCoro::Task<> geschuetzterLauf();
    void abschliessen(const MergeErgebnis& ergebnis, quint64 zugang);
    // `zugang`: the access's count when the run began.
    void scheitern(const WortschatzWolke::Fehler& fehler, quint64 zugang);
    void setAktiv(bool aktiv);
    void setLetzterFehler(std::optional<QString> text);
    void setLetzterAbgleich(QDateTime zeit);
    void merken(Teil teil, std::optional<QString> wert);
    QString lokalerWert(Teil teil) const;
    MergeErgebnis ersetzungenMergen(WortschatzDatensatz& datensatz);
    void vokabularMergen(WortschatzDatensatz& datensatz, MergeErgebnis& ergebnis);

    UserDefaults& m_einstellungen;
    Uhr& m_uhr;
    std::unique_ptr<WortschatzWolke> m_wolke;
    std::unique_ptr<Wecker> m_wecker;
    Abbruch m_leben;        // cancelled when the object goes
    Abbruch m_verzoegerung; // the pending delayed run
    std::optional<QString> m_letzterFehler;
    std::optional<QDateTime> m_letzterAbgleich;
    std::optional<QString> m_zuletztErsetzungen;
    std::optional<QString> m_zuletztVokabular;
    bool m_aktiv = false;
    bool m_gestartet = false;
    quint64 m_zugang = 0; // counts the changes of the folder's access
};
