#pragma once

#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "grund/EigenerModus.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

class ModiPoliturWege;
class Uhr;

// The test bench behind the modes tab: the test sentence, the custom modes being edited, the names
// and extra sentences of the four bench modes, and the examples of the last probe run with their
// grey marks, outdated flag and hints. Every edit writes through to the settings at once, so the
// rest of the application reads new names and sentences without waiting for the tab to close.
//
// Made by the tab and kept for the tab's life, on the main thread. A probe run is one task on the
// main thread that holds the bench weakly; destroying the bench cancels it. The brake between runs
// goes through the clock.
class ModiMusterplatte : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pruefsatz READ pruefsatz WRITE setPruefsatz NOTIFY pruefsatzGeaendert)
    Q_PROPERTY(bool laeuft READ laeuft NOTIFY laufGeaendert)
    Q_PROPERTY(int fortschritt READ fortschritt NOTIFY laufGeaendert)
    Q_PROPERTY(bool veraltet READ veraltet NOTIFY ergebnisseGeaendert)
public:
    struct Dienste {
        ModiPoliturWege* wege = nullptr;
        Uhr* uhr = nullptr;
        static Dienste system();
    };

    static constexpr int satzLaenge = 60; // user-perceived characters
    static constexpr std::chrono::milliseconds bremse{3000};
    static constexpr std::chrono::milliseconds lokalFrist{10000};

    // The columns of the bench: "message", "email", "note", "ai_prompt".
    static const std::array<DictationMode, 4>& bankModi();
    // The sample sentence a run uses while no test sentence is typed.
    static QString beispielsatz();
    static QString bremsText();
    static QString keineAntwortText();
    static QString keinWegText();
    // The hint of a bench mode that the dispatch answered without a word while no route is ready.
    static QString keinWegEingerichtetText();
    // The hint of a custom mode whose trial ran out of time.
    static QString zeitAbgelaufenText(const QString& name);
    static QString namensHinweis(const QString& gespeichert);

    explicit ModiMusterplatte(Dienste dienste = Dienste::system(), QObject* parent = nullptr);
    ~ModiMusterplatte() override;

    // ---- Published state ----
    const QString& pruefsatz() const { return m_pruefsatz; }
    // Sets the test sentence as typed; nothing is stored (see `pruefsatzAendern`).
    void setPruefsatz(const QString& satz);
    const QList<EigenerModus>& eigene() const { return m_eigene; }
    const QHash<QString, QString>& namenshinweise() const { return m_namenshinweise; }
    const QHash<QString, QString>& namen() const { return m_namen; }
    const QHash<QString, QString>& saetze() const { return m_saetze; }
    const QHash<QString, QString>& ergebnisse() const { return m_ergebnisse; }
    // An id without entry counts as grey.
    const QHash<QString, bool>& grau() const { return m_grau; }
    bool istGrau(const QString& id) const { return m_grau.value(id, true); }
    const QStringList& hinweise() const { return m_hinweise; }
    bool laeuft() const { return m_laeuft; }
    int fortschritt() const { return m_fortschritt; }
    bool veraltet() const { return m_veraltet; }
    const std::optional<QString>& bremshinweis() const { return m_bremshinweis; }
    // When the last run was published, on the clock's monotonic time line.
    const std::optional<std::chrono::nanoseconds>& letzteRunde() const { return m_letzteRunde; }

    // ---- Custom modes ----
    // Appends a new empty mode unless three modes are left after dropping empty ones; stores nothing.
    std::optional<EigenerModus> eigenenAnlegen();
    void eigenenLoeschen(const QString& id);
    QString eigenenNamen(const QString& id) const;
    // While the name is typed: kept as typed (upper case, at most 10 characters), stored unique.
    void eigenenNamenTippen(const QString& wert, const QString& id);
    // When editing the name ends (Return, focus out): made unique, with a notice when it changed.
    void eigenenNamenSetzen(const QString& wert, const QString& id);
    QString eigenenSatz(const QString& id) const;
    void eigenenSatzSetzen(const QString& wert, const QString& id);

    // ---- Bench modes ----
    QString name(DictationMode modus) const { return m_namen.value(modus.kennung()); }
    QString satz(DictationMode modus) const { return m_saetze.value(modus.kennung()); }
    // As for custom names: `nameTippen` while typing, `nameSetzen` when editing ends.
    void nameTippen(const QString& wert, DictationMode modus);
    void nameSetzen(const QString& wert, DictationMode modus);
    void satzSetzen(const QString& wert, DictationMode modus);
    // The mode's extra sentence is not empty and takes effect on the route: any sentence on a ready
    // cloud route (`grossesModell`), on the available on-device model (`geraet`) what it carries out.
    bool satzWirkt(DictationMode modus, bool grossesModell, bool geraet) const;

    // ---- Test sentence ----
    bool pruefsatzGetrimmt() const;
    QString wirksamerPruefsatz() const;
    void pruefsatzSpeichern();
    // The tab's reaction to every change of the test sentence: set, store, mark the results outdated.
    void pruefsatzAendern(const QString& satz);

    // Greys every example and marks the results outdated (once, until the next published run).
    void ergebnisVeralten();

    // ---- Probe run ----
    void probeStarten();
    void probeAbbrechen();

    ModiPoliturWege& wege() const { return *m_dienste.wege; }

Q_SIGNALS:
    void pruefsatzGeaendert();
    void eigeneGeaendert();
    // `namen` or `namenshinweise`.
    void namenGeaendert();
    void saetzeGeaendert();
    // `ergebnisse`, `grau`, `hinweise` or `veraltet`.
    void ergebnisseGeaendert();
    // `laeuft`, `fortschritt` or `bremshinweis`.
    void laufGeaendert();

private:
    struct Schnappschuss;
    struct Ernte;

    static QCoro::Task<> laufen(QPointer<ModiMusterplatte> platte, Schnappschuss schnappschuss, Abbruch abbruch);
    void eigeneSchreiben();
    void veroeffentlichen(Ernte ernte, quint64 aenderungenBeimStart);
    void probeAbschluss(const Abbruch& abbruch);
    void fortschreiten();
    EigenerModus* eigenerModus(const QString& id);
    // The name a custom mode gets: unique against the factory names and the other custom modes.
    QString eindeutigerEigenerName(const QString& kandidat, const QString& id) const;
    // The name a bench mode gets: unique against the other modes' names; empty stays empty.
    QString eindeutigerBankname(const QString& name, DictationMode modus) const;
    QString sprache() const;

    Dienste m_dienste;
    QString m_pruefsatz;
    QList<EigenerModus> m_eigene;
    QHash<QString, QString> m_namenshinweise;
    // Modes whose name field is being typed in: the name is made unique when editing ends.
    QSet<QString> m_namenImTippen;
    QHash<QString, QString> m_namen;
    QHash<QString, QString> m_saetze;
    QHash<QString, QString> m_ergebnisse;
    QHash<QString, bool> m_grau;
    QStringList m_hinweise;
    bool m_laeuft = false;
    int m_fortschritt = 0;
    bool m_veraltet = true;
    std::optional<QString> m_bremshinweis;
    std::optional<std::chrono::nanoseconds> m_letzteRunde;
    std::optional<Abbruch> m_probeLauf;
    // Counts every edit that makes the examples outdated; a run that sees it move is published as
    // outdated.
    quint64 m_aenderungen = 0;
};
