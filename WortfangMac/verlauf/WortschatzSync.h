#pragma once

#include "grund/Abbruch.h"
#include "verlauf/WortschatzStand.h"
#include "verlauf/WortschatzWolke.h"
#include "verlauf/WortschatzZusammenfuehrung.h"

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
// the last local change, when the user switches it on, and on "Jetzt abgleichen".
//
// What each side changed decides, not clocks: the device keeps, per part, the content both sides
// had when they last matched (the base, `WortschatzStand`). A part changed on one side only goes to
// the other whole; a part changed on both sides is merged entry by entry (what either side added
// stays, what either side removed goes), and where both made a rule of their own for the same
// spoken form the newer change stays and the user is told which rule was replaced. Without a base
// (a new device, another folder, a stand lost or damaged, an older version before) the two sides are
// joined and nothing is dropped, and the user is told how many entries came each way: one another
// device had removed may be among them. A merge makes the record it read the base at once, before
// its result is saved: when the save fails or meets another device's (and the run merges again),
// what the merge brought in counts as the record's, not as added here. Clocks only order two changes
// of the same rule:
// change times are kept on the server's clock (its answers' Date), and a time of this device more
// than `zukunftsSpielraum` ahead of it counts as now.
//
// One shared instance for the application, used on the main thread; tests make their own on a
// store, a clock, a cloud and a stand file of their choice. Runs never overlap: a trigger that comes
// while one runs is dropped. A run under way or pending at the end of the process is dropped. The
// object's destruction cancels a running request; the run then ends without effect.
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
        // What the user must hear of the merge although nothing failed: a rule that was replaced,
        // or lists joined without a base.
        std::optional<QString> hinweis;
        // Joined without a base: entries only this device had, which go to the record, and entries
        // only the record had, which came here. Either may be one another device had removed.
        qsizetype vereintHier = 0;
        qsizetype vereintDort = 0;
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

    // `standDatei`: where this device keeps its stand (`WortschatzStand::standardDatei()`).
    WortschatzSync(UserDefaults& einstellungen, Uhr& uhr, std::unique_ptr<WortschatzWolke> wolke, QString standDatei,
                   QObject* parent = nullptr);
    ~WortschatzSync() override;

    // On the standard settings, the system clock and the WebDAV folder of the settings.
    static WortschatzSync& shared();

    // Installs the activation trigger and the 1800 s timer once and starts a run; later calls do
    // nothing.
    void starten();
    // One run; returns when it has ended. Does nothing while the sync is off or a run is under way.
    QCoro::Task<> abgleichen();
    // After every local write of a part: stamps the part's change time and, for the rules, when each
    // new rule came (also while the sync is off: they order this device's change of a rule against
    // another's), and while the sync is on, runs a sync 3 s after the last such report. A value equal
    // to the one last synced changes nothing.
    void lokaleAenderung(Teil teil);
    // After the starter vocabulary added rules or terms: sets both change times to 1970-01-01
    // 00:00:01 UTC, and the seeded entries count as known to the record, which decides whether they
    // stay; the user's own entries are not touched.
    void zeitstempelZuruecksetzen();
    // When the user switches the sync on: clears the old problem, checks the account, runs.
    QCoro::Task<> eingeschaltet();
    // The folder's address or user changed: what a run found with the old ones (server
    // unreachable, login refused, password missing, the time of the last run, the base) no longer
    // holds, so the problem text, the time and the base go, and a run still under way sets none of
    // them, its answers having come from the old access. The next run says what holds for the new
    // one, and joins this device's entries with the record's.
    void zugangGeaendert();
    // A password was saved for the same address and user: the same folder, so the base and the time
    // of the last run stay (a password changed on the server is the usual reason, and the device
    // that did not have it yet is the one that is behind); what a run found with the old password
    // goes, as for another folder.
    void passwortGeaendert();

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
    // Merges a fetched record into the local data and the record, part by part; a part merged makes
    // the record as read its base.
    MergeErgebnis mergen(WortschatzDatensatz& datensatz);
    // This device's clock set to the server's, as the last run measured it: the clock of every
    // change time.
    QDateTime jetztAufServer() const;
    // A local change time as the merge weighs it: one more than `zukunftsSpielraum` ahead of the
    // server's clock counts as now.
    QDateTime aufServeruhr(const QDateTime& zeit) const;
    // When a local rule came to this device, on the server's clock; the rules' change time for one
    // the device has no time of.
    QDateTime lokaleRegelZeit(const Ersetzungsregel& regel) const;
    // A part's value as the merge compares it (the rules in the form they are stored in), hashed.
    static QString fingerabdruck(Teil teil, const QString& wert);
    // The part's fingerprint as it last matched the record; none before a first match with the
    // folder set now.
    std::optional<QString> abgleichStand(Teil teil) const;
    // The part's content as it last matched the record, when it is known and agrees with the
    // fingerprint.
    std::optional<QString> basis(Teil teil) const;
    // The record made when there is none yet; `problem` is set when the rules are too large.
    WortschatzDatensatz neuerDatensatz(std::optional<QString>& problem) const;
    // The local value of each part known to equal the record, or to be the merge a run is saving;
    // none at start.
    const std::optional<QString>& zuletztAbgeglichen(Teil teil) const;
    const QString& standDatei() const { return m_standDatei; }

    // What a record's "geraet" says: the host name, "Rechner" when there is none.
    static QString geraetName();
    // Earlier than every real time.
    static QDateTime ferneVergangenheit();

Q_SIGNALS:
    void letzterFehlerGeaendert();
    void letzterAbgleichGeaendert();
    void istAbgleichAktivGeaendert();

private:
    // Which side changed a part since the base: unknown without one.
    struct Seiten {
        bool bekannt = false;
        bool hier = false;
        bool dort = false;
    };
    Seiten geaendert(Teil teil, const QString& lokal, const std::optional<QString>& server) const;
    // Keeps how far the server's clock is from this device's, as its latest answer told.
    void serveruhrMerken();
    void abgleichStaendeVergessen();
    QCoro::Task<bool> kontoPruefen();
    QCoro::Task<> geschuetzterLauf();
    // `zugang`, `ordner`: the counts of the access and of the folder when the run began.
    void abschliessen(const MergeErgebnis& ergebnis, quint64 zugang, quint64 ordner);
    // `zugang`: the access's count when the run began.
    // A notice of a merge made in the failed run is told with the failure and again at the end of
    // the next run that completes.
    void scheitern(const WortschatzWolke::Fehler& fehler, quint64 zugang);
    void setAktiv(bool aktiv);
    void setLetzterFehler(std::optional<QString> text);
    void setLetzterAbgleich(QDateTime zeit);
    // The value both sides hold now: the base of the next merge.
    void basisSetzen(Teil teil, const QString& wert);
    // A value this device writes itself (taken over or merged): its report is no local edit.
    void bekannt(Teil teil, std::optional<QString> wert);
    void standSichern();
    // The rules' times: new local rules get now, rules gone lose theirs.
    void regelZeitenNachfuehren(const QList<Ersetzungsregel>& regeln,
                                const std::optional<WortschatzDatensatz>& von = std::nullopt);
    // The time a record names for one of its rules; none when it is not to be believed.
    std::optional<QDateTime> serverRegelZeit(const WortschatzDatensatz& datensatz, const Ersetzungsregel& regel) const;
    QString lokalerWert(Teil teil) const;
    MergeErgebnis ersetzungenMergen(WortschatzDatensatz& datensatz);
    void vokabularMergen(WortschatzDatensatz& datensatz, MergeErgebnis& ergebnis);
    // A part's times for a record's time field: what a take-over stores here, and what goes up.
    struct PartZeiten {
        QDateTime uebernommen;
        QDateTime hoch;
    };
    PartZeiten partZeiten(Teil teil, const std::optional<QDateTime>& serverZeit) const;
    void regelnUebernehmen(const WortschatzDatensatz& datensatz, const QList<Ersetzungsregel>& regeln,
                           const QDateTime& zeit);
    // The stored rules into the record, each with its time; `regeln` are the stored ones.
    void regelnHochladen(WortschatzDatensatz& datensatz, const QList<Ersetzungsregel>& regeln, const QDateTime& zeit,
                         MergeErgebnis& ergebnis);
    // What the user is told of rules two sides made for the same spoken form; logged by number.
    static std::optional<QString> konfliktHinweis(const QList<WortschatzZusammenfuehrung::Konflikt>& konflikte);
    // What the user is told of lists joined without a base; logged by number.
    static QString vereintHinweis(qsizetype hier, qsizetype dort);
    // After a save that met another device's: merges the record now there and saves once more.
    // `ersterFehler`: what the first merge could not take, told unless the second names its own.
    QCoro::Task<> nachKonflikt(std::optional<QString> ersterFehler, WortschatzDatensatz server, Abbruch abbruch,
                               quint64 zugang, quint64 ordner);
    // A notice that must reach the user with the next run's verdict.
    void merken(const std::optional<QString>& hinweis);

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
    const QString m_standDatei;
    WortschatzStand m_stand;
    // `m_letzterFehler` holds a notice of a merge, not a problem: later runs without news keep it.
    bool m_hinweisSteht = false;
    // Notices not yet told with a completed run: of a merge whose save failed, or that the stand
    // cannot be kept.
    std::optional<QString> m_unerzaehlt;
    // The last write of the stand failed: the file holds an older one, and the one in memory holds.
    bool m_standUngesichert = false;
    bool m_aktiv = false;
    bool m_gestartet = false;
    quint64 m_zugang = 0; // counts the changes of the folder's access
    quint64 m_ordner = 0; // counts the changes of the folder itself (address or user)
};
