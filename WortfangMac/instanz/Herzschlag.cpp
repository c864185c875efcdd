/*
 * Keeps one entry, a process id with a time, in a small suite of its own and reads it back as a
 * `Herzschlag`. `starten` writes the first beat and hangs a repeating timer on the application
 * object; `anhalten` looks for that timer by name among the object's direct children and deletes
 * it. The overloads without a suite pass the shared one to those that take it, and these alone
 * know the entry's format.
 */
#include "instanz/Herzschlag.h"

#include "grund/Pfade.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace {

const QString schluessel = QStringLiteral("herzschlag");
// The name of the timer among the application object's children.
const QString weckerName = QStringLiteral("herzschlag");

} // namespace

void Herzschlag::schreiben(UserDefaults& suite, qint32 pid, const QDateTime& zeit)
{
    // The time is stored in seconds with a fraction: 1500 ms becomes 1.5, and `lesen` multiplies
    // by 1000 to get 1500 back.
    suite.set(schluessel, QVariantMap{{QStringLiteral("pid"), qint64(pid)},
                                      {QStringLiteral("zeit"), double(zeit.toMSecsSinceEpoch()) / 1000.0}});
}

UserDefaults& Herzschlag::suite()
{
    static UserDefaults* s = new UserDefaults(Pfade::laufzeitOrdner() + u'/' + suitenName() + QStringLiteral(".json"),
                                              UserDefaults::Haltbarkeit::fluechtig);
    return *s;
}

void Herzschlag::schreiben()
{
    schreiben(suite(), qint32(::getpid()), QDateTime::currentDateTimeUtc());
}

std::optional<Herzschlag> Herzschlag::lesen(const UserDefaults& suite)
{
    const auto eintrag = suite.dictionary(schluessel);
    if (!eintrag)
        return std::nullopt;
    const QVariant pid = eintrag->value(QStringLiteral("pid"));
    const QVariant zeit = eintrag->value(QStringLiteral("zeit"));
    const auto istZahl = [](const QVariant& v) {
        const auto t = UserDefaults::typeOf(v);
        return t == UserDefaults::Type::Integer || t == UserDefaults::Type::Double;
    };
    // Text such as "12" is refused, although QVariant would convert it, so a malformed entry
    // counts as no heartbeat.
    if (!istZahl(pid) || !istZahl(zeit))
        return std::nullopt;
    return Herzschlag{qint32(pid.toLongLong()),
                      QDateTime::fromMSecsSinceEpoch(qint64(zeit.toDouble() * 1000.0), Qt::UTC)};
}

std::optional<Herzschlag> Herzschlag::lesen()
{
    return lesen(suite());
}

void Herzschlag::starten(Uhr& uhr)
{
    // Older versions kept the heartbeat among the settings; that file is never written again.
    const QString alt = Pfade::konfigOrdner() + u'/' + suitenName() + QStringLiteral(".json");
    QFile::remove(alt);
    QFile::remove(alt + QStringLiteral(".lock"));
    // The first beat does not wait for the timer, so a start within the next 5 s already finds
    // one.
    schreiben();
    // The timer belongs to the application object and runs until the program's end begins.
    Wecker* wecker = uhr.wecker().release();
    wecker->setObjectName(weckerName);
    wecker->setParent(QCoreApplication::instance());
    QObject::connect(wecker, &Wecker::abgelaufen, wecker, [] { schreiben(); });
    wecker->starten(std::chrono::seconds(5), true);
}

void Herzschlag::anhalten()
{
    // Without a timer `findChild` gives null and the delete does nothing, so a second call has no
    // effect.
    if (QCoreApplication* anwendung = QCoreApplication::instance())
        delete anwendung->findChild<Wecker*>(weckerName, Qt::FindDirectChildrenOnly);
}
