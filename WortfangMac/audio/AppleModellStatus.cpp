/*
 * Runs one model check at a time and publishes its state. pruefen starts a check, or defers or
 * merges it; pruefung awaits the recogniser, sets the result and starts over when m_nochmal was
 * set meanwhile. At start-up erstspracheAbwarten and erstspracheFrist race to end the deferral,
 * and the first to finish starts the check that was held back.
 */
#include "audio/AppleModellStatus.h"

#include "audio/Spracherkennung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"

#include <QPointer>
#include <QTimer>

AppleModellStatus& AppleModellStatus::shared()
{
    static AppleModellStatus* instanz = new AppleModellStatus(Uhr::system(), Einstellung::speicher());
    return *instanz;
}

AppleModellStatus::AppleModellStatus(Uhr& uhr, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_uhr(uhr)
    , m_defaults(defaults)
{}

void AppleModellStatus::setZustand(const Zustand& z)
{
    if (z == m_zustand)
        return;
    m_zustand = z;
    Q_EMIT zustandGeaendert();
}

QString AppleModellStatus::aktuelleSprache() const
{
    return Einstellung::languageCode.lesen(m_defaults);
}

void AppleModellStatus::pruefen()
{
    if (m_wartetAufErstsprache) {
        m_nochmal = true;
        setZustand(Zustand::laedt(pruefText()));
        return;
    }
    const QString code = aktuelleSprache();
    if (m_laeuftFuer) {
        // A repeat for the same language merges into the running check. If "de-DE" is running and
        // the setting is now "en-US", a second check follows the first, with the language set by
        // then.
        if (*m_laeuftFuer != code)
            m_nochmal = true;
        return;
    }
    m_laeuftFuer = code;
    setZustand(Zustand::laedt(pruefText()));
    // Started as a task of its own, never inside the caller.
    QTimer::singleShot(0, this, [this, code] { pruefung(code); });
}

QCoro::Task<> AppleModellStatus::pruefung(QString code)
{
    // The object may be destroyed while the coroutine is suspended, so this pointer is tested
    // before a member is touched again.
    QPointer<AppleModellStatus> selbst(this);
    auto vorbereitung = Spracherkennung::vorbereiten(code, *this);
    const tl::expected<void, ErkennerFehler> ergebnis = co_await vorbereitung;
    if (!selbst)
        co_return;
    if (ergebnis) {
        setZustand(Zustand{Zustand::Art::bereit, {}, false});
    } else {
        DiagnoseLog::schreiben(QStringLiteral("AppleModellStatus: ") + ergebnis.error().beschreibung());
        setZustand(Zustand::fehler(ergebnis.error().kurztext(), !ergebnis.error().modellGrund.isEmpty()));
    }
    // Cleared before pruefen is called, which would otherwise take this check for still running
    // and start none.
    m_laeuftFuer.reset();
    if (m_nochmal) {
        m_nochmal = false;
        pruefen();
    }
}

QCoro::Task<> AppleModellStatus::erstspracheAbwarten(QCoro::Task<> erstsprachWahl)
{
    QPointer<AppleModellStatus> selbst(this);
    co_await std::move(erstsprachWahl);
    if (!selbst)
        co_return;
    // The deadline came first and has already run a deferred check. Another one is needed only if
    // the choice changed the language since then.
    if (m_spracheBeiFrist) {
        const QString beiFrist = *std::exchange(m_spracheBeiFrist, std::nullopt);
        if (aktuelleSprache() != beiFrist)
            pruefen();
        co_return;
    }
    if (m_wartetAufErstsprache) {
        m_wartetAufErstsprache = false;
        if (m_nochmal) {
            m_nochmal = false;
            pruefen();
        }
    }
}

QCoro::Task<> AppleModellStatus::erstspracheFrist()
{
    QPointer<AppleModellStatus> selbst(this);
    auto frist = schlafen(m_uhr, std::chrono::seconds(5), Abbruch::nie());
    const bool abgelaufen = co_await frist;
    if (!abgelaufen || !selbst || !m_wartetAufErstsprache)
        co_return;
    // Besides the language, this records for erstspracheAbwarten that the deadline ended the wait.
    m_spracheBeiFrist = aktuelleSprache();
    m_wartetAufErstsprache = false;
    if (m_nochmal) {
        m_nochmal = false;
        pruefen();
    }
}

void AppleModellStatus::zustandMelden(const QString& text, AppleModellStatus& status)
{
    QPointer<AppleModellStatus> ziel(&status);
    QMetaObject::invokeMethod(
        &status,
        [ziel, text] {
            // A text that arrives after its check has ended would stand for good; it is dropped.
            if (ziel && ziel->m_laeuftFuer)
                ziel->setZustand(Zustand::laedt(text));
        },
        Qt::QueuedConnection);
}

#include "moc_AppleModellStatus.cpp"
