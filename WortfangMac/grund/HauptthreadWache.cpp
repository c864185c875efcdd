/*
 * Detects a blocked main thread by sending a message through its event loop and timing the way
 * back. The timer, the decisions and their state live on one watchdog thread, so that state needs
 * no lock; log lines are written on a second thread, so a slow disk cannot delay the checks. The
 * start routine creates the two context objects through which work reaches these threads, so it
 * has to run before anything else here is used.
 */
#include "grund/HauptthreadWache.h"

#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/linux/Signale.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace HauptthreadWache {

namespace {

double sekunden(std::chrono::nanoseconds dauer)
{
    return double(dauer.count()) / 1e9;
}

struct Wache {
    QThread faden;
    QThread logFaden;
    QObject* kontext = nullptr;    // lives on `faden`
    QObject* logKontext = nullptr; // lives on `logFaden`
    Logik logik;                   // touched only on `faden`
};

Wache& wache()
{
    static Wache* w = new Wache; // never destroyed: the watchdog lives as long as the process
    return *w;
}

// Queued, so the caller goes on without waiting for the write; the line is copied into the call.
void protokollieren(const QString& zeile)
{
    QMetaObject::invokeMethod(
        wache().logKontext, [zeile] { DiagnoseLog::schreiben(zeile); }, Qt::QueuedConnection);
}

void pruefen()
{
    Wache& w = wache();
    const auto jetzt = Uhr::system().monoton();
    // The debugger check is passed as a function, so /proc is read only once a ping is old enough
    // for the answer to matter.
    const Logik::Schritt schritt = w.logik.tick(jetzt, debuggerHaengtDran);
    if (schritt.beenden)
        selbstAbbruch(*schritt.logZeile);
    if (schritt.logZeile)
        protokollieren(*schritt.logZeile);
    if (schritt.pingSenden && QCoreApplication::instance()) {
        QObject* kontext = w.kontext;
        // Two hops: the outer call runs only when the main event loop gets to it, which is what is
        // being measured, and the inner one brings the send time back to the watchdog thread,
        // where the state may be touched.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [kontext, jetzt] {
                // The main thread only hands the send time back.
                QMetaObject::invokeMethod(
                    kontext,
                    [jetzt] {
                        if (const auto zeile = wache().logik.antwortVerbuchen(jetzt, Uhr::system().monoton()))
                            protokollieren(*zeile);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
}

} // namespace

// At most one ping is open, and its age grows until an answer clears it. With ticks exactly 5 s
// apart and a ping sent at 0, the tick at 5 does nothing, the one at 10 reports, and the one at
// 185 ends the process, as both limits must be exceeded.
Logik::Schritt Logik::tick(std::chrono::nanoseconds jetzt, const std::function<bool()>& debugger)
{
    Schritt schritt;
    if (!m_offenerPing) {
        m_offenerPing = jetzt;
        schritt.pingSenden = true;
        return schritt;
    }
    const double alter = sekunden(jetzt - *m_offenerPing);
    if (alter > 180) {
        // Asked again on each tick past the limit, while the flag keeps the log to one line. The
        // ping stays open, so once the debugger is gone the next tick ends the process.
        if (debugger()) {
            if (!m_debuggerGemeldet) {
                m_debuggerGemeldet = true;
                schritt.logZeile = formatiert(
                    QStringLiteral("Hauptthread-Wache: Hauptqueue seit %.0f s ohne Antwort — Debugger hängt dran, "
                                   "kein Selbstabbruch"),
                    {alter});
            }
            return schritt;
        }
        schritt.beenden = true;
        schritt.logZeile =
            formatiert(QStringLiteral("Hauptthread-Wache: Hauptqueue seit %.0f s ohne Antwort — Wortfang "
                                      "beendet sich, damit der nächste Start frisch beginnt"),
                       {alter});
        return schritt;
    }
    if (alter > 5 && !m_gemeldet) {
        m_gemeldet = true;
        schritt.logZeile =
            formatiert(QStringLiteral("Hauptthread-Wache: Hauptqueue seit %.0f s ohne Antwort — %@"),
                       {alter, QStringLiteral("kein Stapel im Release — den liefert der Absturzbericht, falls es 180 s "
                                              "werden")});
    }
    return schritt;
}

std::optional<QString> Logik::antwortVerbuchen(std::chrono::nanoseconds gesendet, std::chrono::nanoseconds jetzt)
{
    std::optional<QString> zeile;
    // Recovery is logged only after a reported hang, so quick answers leave no trace. A ping sent
    // at 0 and answered at 42 s is logged with 42 s.
    if (m_gemeldet) {
        zeile = formatiert(QStringLiteral("Hauptthread-Wache: Hauptqueue antwortet wieder nach %.0f s"),
                           {sekunden(jetzt - gesendet)});
    }
    // Clearing the ping lets the next tick send a new one, and clearing both flags lets a later
    // hang be reported again.
    m_offenerPing.reset();
    m_gemeldet = false;
    m_debuggerGemeldet = false;
    return zeile;
}

[[noreturn]] void selbstAbbruch(const QString& zeile)
{
    // The last line gets at most 1 s; a stuck log writer must not keep a hung process alive.
    auto signal = std::make_shared<QSemaphore>(0);
    // The semaphore is shared with the queued call, so it still exists if the writer gets to it
    // after the wait below has run out.
    QMetaObject::invokeMethod(
        wache().logKontext,
        [zeile, signal] {
            DiagnoseLog::schreiben(zeile);
            signal->release();
        },
        Qt::QueuedConnection);
    signal->tryAcquire(1, 1000);
    // The fatal stop below happens on this thread, so without this the report would show only the
    // watchdog's stack.
    Signale::hauptthreadStapelFesthalten(std::chrono::seconds(1));
    // The line goes in as an argument, so a percent sign in it is not read as a format.
    qFatal("%s", zeile.toUtf8().constData());
}

// Anything unreadable or unparsable counts as attached, because a wrong yes merely postpones the
// end while a wrong no would kill a process being debugged.
bool debuggerHaengtDran()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> zeilen = status.readAll().split('\n');
    for (const QByteArray& zeile : zeilen) {
        if (zeile.startsWith("TracerPid:")) {
            bool ok = false;
            // The label is 10 characters long; what follows is a tab and the number, so
            // "TracerPid:\t0" trims to 0 and means no debugger.
            const int pid = zeile.mid(10).trimmed().toInt(&ok);
            return !ok || pid != 0;
        }
    }
    return true;
}

void starten()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        Wache& w = wache();
        w.faden.setObjectName(QStringLiteral("de.wortfang.hauptthread-wache"));
        w.logFaden.setObjectName(QStringLiteral("de.wortfang.hauptthread-wache-log"));
        w.kontext = new QObject;
        w.logKontext = new QObject;
        // Moved before the threads start and without a parent, which Qt requires for moving an
        // object; calls queued to them wait until the thread's event loop runs.
        w.kontext->moveToThread(&w.faden);
        w.logKontext->moveToThread(&w.logFaden);
        w.faden.start(QThread::LowPriority);
        w.logFaden.start(QThread::LowPriority);
        // A QTimer must be started on the thread it belongs to, so it is created by a call queued
        // to the watchdog thread instead of here.
        QMetaObject::invokeMethod(
            w.kontext,
            [] {
                auto* timer = new QTimer(wache().kontext);
                // A coarse timer lets the kernel batch the wake-up (5 % leeway at 5 s).
                timer->setTimerType(Qt::CoarseTimer);
                QObject::connect(timer, &QTimer::timeout, wache().kontext, &pruefen);
                timer->start(std::chrono::seconds(5));
            },
            Qt::QueuedConnection);
    });
}

} // namespace HauptthreadWache
