#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class Uhr;
class UserDefaults;

// Whether the speech model of the current dictation language ("languageCode", default "de-DE")
// is ready, being loaded, or failed, and why it failed. One shared instance, used on the main thread only; the
// settings tabs, the menu and onboarding observe `zustand`.
//
// At start-up the checks wait for the first-language choice: the start-up sets
// `setWartetAufErstsprache(true)`, then runs `erstspracheAbwarten` with the choice's task and
// `erstspracheFrist` (5 s) side by side. A check asked for meanwhile runs once the wait ends.
class AppleModellStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(Zustand zustand READ zustand NOTIFY zustandGeaendert)
public:
    struct Zustand {
        enum class Art { laedt, unbekannt, bereit, fehler };
        Art art = Art::unbekannt;
        // laedt: what is happening; fehler: why, in one German line (never a host or library word).
        QString text;
        // fehler: the model could not be fetched, so trying again or another file can help.
        bool modellFehlt = false;

        static Zustand laedt(const QString& t) { return {Art::laedt, t, false}; }
        static Zustand fehler(const QString& t, bool modellFehlt = false) { return {Art::fehler, t, modellFehlt}; }
        bool operator==(const Zustand&) const = default;
    };

    static AppleModellStatus& shared();
    AppleModellStatus(Uhr& uhr, UserDefaults& defaults, QObject* parent = nullptr);

    Zustand zustand() const { return m_zustand; }
    bool wartetAufErstsprache() const { return m_wartetAufErstsprache; }
    void setWartetAufErstsprache(bool wartet) { m_wartetAufErstsprache = wartet; }

    // Starts a check of the current language, or defers or merges it. Returns at once.
    void pruefen();
    // Awaits the first-language choice, then runs a check that was deferred or that the
    // language chosen after the deadline needs.
    QCoro::Task<> erstspracheAbwarten(QCoro::Task<> erstsprachWahl);
    // After 5 s on the clock: ends the deferral if it still runs.
    QCoro::Task<> erstspracheFrist();

    // Sets `zustand` to laedt with the text, through a queued call on the instance's thread.
    // Callable from any thread.
    static void zustandMelden(const QString& text, AppleModellStatus& status);

    static QString pruefText() { return QStringLiteral("Modellstatus wird geprüft …"); }

Q_SIGNALS:
    void zustandGeaendert();

private:
    void setZustand(const Zustand& z);
    QString aktuelleSprache() const;
    QCoro::Task<> pruefung(QString code);

    Uhr& m_uhr;
    UserDefaults& m_defaults;
    Zustand m_zustand;
    std::optional<QString> m_laeuftFuer;
    bool m_nochmal = false;
    bool m_wartetAufErstsprache = false;
    std::optional<QString> m_spracheBeiFrist;
};

Q_DECLARE_METATYPE(AppleModellStatus::Zustand)
