/*
 * Talks to the accessibility bus from a thread of its own and remembers what it learnt there.
 * Other threads hand in jobs through `einreihen`; these make blocking calls, while signals from
 * the bus arrive in the same event loop and drop remembered answers that may be out of date.
 * Because jobs and signal handlers take turns on that one thread, the caches need no lock.
 * `m_stand` goes up when something remembered is dropped or contradicted, so two equal readings
 * mean that no such change was noticed between them.
 */
#include "diktat/linux/AtspiArbeiter.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>

#include <atspi/atspi-constants.h>

#include <unistd.h>

namespace {

const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString accessibleSchnittstelle = QStringLiteral("org.a11y.atspi.Accessible");

} // namespace

AtspiArbeiter& AtspiArbeiter::shared()
{
    // Never destroyed: the thread runs until the process ends.
    static AtspiArbeiter* arbeiter = new AtspiArbeiter();
    return *arbeiter;
}

// The object moves to its thread before `verbinden` is queued, so the blocking calls in there hold
// up the worker and not the creating thread. As that call is queued first, jobs from `einreihen`
// find the connection attempt finished.
AtspiArbeiter::AtspiArbeiter()
{
    m_faden.setObjectName(QStringLiteral("Bedienungshilfen"));
    m_faden.start();
    moveToThread(&m_faden);
    QMetaObject::invokeMethod(this, &AtspiArbeiter::verbinden, Qt::QueuedConnection);
}

void AtspiArbeiter::verbinden()
{
    // The session's switch for reading other programs, followed from the launcher's change signal.
    QDBusConnection sitzung = QDBusConnection::sessionBus();
    // Followed before the accessibility bus is looked for, so `busAn` can keep its answer even
    // when that bus cannot be reached.
    m_statusGehoert = sitzung.connect(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("PropertiesChanged"), this, SLOT(statusGeaendert(QDBusMessage)));

    // The address of the accessibility bus, from the session bus's launcher.
    QDBusMessage frage = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Waits at most two seconds. This and the other early returns below leave `m_bereit` false,
    // and `rufen` then answers with an error without sending anything.
    const QDBusMessage antwort = sitzung.call(frage, QDBus::Block, 2000);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return;
    const QString adresse = antwort.arguments().constFirst().toString();
    if (adresse.isEmpty())
        return;
    m_bus = QDBusConnection::connectToBus(adresse, QStringLiteral("wortfang-bedienungshilfen"));
    if (!m_bus.isConnected())
        return;
    // Set before the registrations below, because `anmelden` goes through `rufen`, which refuses
    // to send until then.
    m_bereit = true;

    // Programs announce changes only while someone listens for them; these are the ones after which
    // what was learnt of a program's tree may be wrong. The signals are taken whoever asked for them.
    const QString objekt = QStringLiteral("org.a11y.atspi.Event.Object");
    const QString fenster = QStringLiteral("org.a11y.atspi.Event.Window");
    m_bus.connect(QString(), QString(), objekt, QStringLiteral("StateChanged"), this,
                  SLOT(zustandGeaendert(QDBusMessage)));
    m_bus.connect(QString(), QString(), objekt, QStringLiteral("PropertyChange"), this,
                  SLOT(eigenschaftGeaendert(QDBusMessage)));
    m_bus.connect(QString(), QString(), fenster, QStringLiteral("Activate"), this,
                  SLOT(fensterGewechselt(QDBusMessage)));
    m_bus.connect(QString(), QString(), fenster, QStringLiteral("Deactivate"), this,
                  SLOT(fensterGewechselt(QDBusMessage)));
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(busnameGewechselt(QDBusMessage)));
    // Registered after the handlers are connected, so an event that a registration sets off
    // already finds its slot.
    anmelden(QStringLiteral("object:state-changed:focused"));
    anmelden(QStringLiteral("object:state-changed:active"));
    anmelden(QStringLiteral("object:property-change:accessible-role"));
    anmelden(QStringLiteral("window:activate"));
    anmelden(QStringLiteral("window:deactivate"));
}

// An error of any kind leads to the second form. The outcome of that one is not looked at: if it
// fails too, the worker runs on without this event.
void AtspiArbeiter::anmelden(const QString& ereignis)
{
    const QDBusMessage anmeldung =
        rufen(registry, QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
              QStringLiteral("RegisterEvent"), {ereignis, QStringList(), QString()});
    if (anmeldung.type() == QDBusMessage::ErrorMessage) {
        // Registries before the per-program form take the event alone.
        rufen(registry, QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
              QStringLiteral("RegisterEvent"), {ereignis});
    }
}

// Whether the session has accessibility switched on. This goes over the session bus and not
// through `rufen`, so it works without the accessibility bus; it raises `m_auskuenfte` but not
// `m_anrufe`.
bool AtspiArbeiter::busAn()
{
    if (m_busAn)
        return *m_busAn;
    QDBusMessage frage =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    frage << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    ++m_auskuenfte;
    const QDBusMessage antwort = QDBusConnection::sessionBus().call(frage, QDBus::Block, 1000);
    // A failed question counts as off for this once and is not remembered, so the next call asks
    // again.
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return false;
    const bool an = antwort.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    // Kept only while the launcher's change signal reaches us; else asked again next time.
    if (m_statusGehoert)
        m_busAn = an;
    return an;
}

// The signal carries the interface, a map of new values and a list of names whose values are no
// longer valid. A new value is taken over at once; a name that appears only in the list empties
// `m_busAn`, and the next `busAn` asks afresh.
void AtspiArbeiter::statusGeaendert(const QDBusMessage& nachricht)
{
    const QVariantList a = nachricht.arguments();
    if (a.size() < 2 || a.at(0).toString() != QStringLiteral("org.a11y.Status"))
        return;
    const QVariantMap geaendert = qdbus_cast<QVariantMap>(a.at(1));
    const auto wert = geaendert.constFind(QStringLiteral("IsEnabled"));
    // Goes up for a change of any property on this interface, not just the switch.
    ++m_stand;
    if (wert != geaendert.constEnd())
        m_busAn = wert->toBool();
    else if (a.size() >= 3 && qdbus_cast<QStringList>(a.at(2)).contains(QStringLiteral("IsEnabled")))
        m_busAn.reset();
}

void AtspiArbeiter::einreihen(std::function<void()> auftrag)
{
    // Queued into the worker's event loop: jobs run one after the other, never nested.
    QMetaObject::invokeMethod(this, std::move(auftrag), Qt::QueuedConnection);
}

// The way to the accessibility bus for the reads below. It blocks the worker for up to
// `m_zeitlimitMs`, and signals that come in meanwhile are handled after the running job, so the
// caches do not change under a job except through its own reads. Failure comes back as an error
// message, so callers must check the type before they use the arguments.
QDBusMessage AtspiArbeiter::rufen(const QString& dienst, const QString& pfad, const QString& schnittstelle,
                                  const QString& methode, const QVariantList& argumente)
{
    if (!m_bereit)
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), QString());
    QDBusMessage frage = QDBusMessage::createMethodCall(dienst, pfad, schnittstelle, methode);
    frage.setArguments(argumente);
    ++m_anrufe;
    ++m_auskuenfte;
    return m_bus.call(frage, QDBus::Block, m_zeitlimitMs);
}

// An invalid variant means that no answer came; `qtProgramm` relies on this to tell silence from a
// real value.
QVariant AtspiArbeiter::eigenschaft(const MacAXIdentitaet& element, const QString& schnittstelle, const QString& name)
{
    const QDBusMessage antwort = rufen(element.bus, element.pfad, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {schnittstelle, name});
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return QVariant();
    return antwort.arguments().constFirst().value<QDBusVariant>().variant();
}

// Remembered per bus name and not cleared by `vergessen`: the bus does not hand out a unique name
// a second time, so its process stays the same. Failures and a process id of 0 are not stored.
std::optional<qint32> AtspiArbeiter::prozess(const QString& bus)
{
    if (bus.isEmpty())
        return std::nullopt;
    const auto bekannt = m_prozesse.constFind(bus);
    if (bekannt != m_prozesse.constEnd())
        return *bekannt;
    const QDBusMessage antwort =
        rufen(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {bus});
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    const quint32 pid = antwort.arguments().constFirst().toUInt();
    if (pid == 0)
        return std::nullopt;
    m_prozesse.insert(bus, qint32(pid));
    return qint32(pid);
}

bool AtspiArbeiter::qtProgramm(const QString& bus)
{
    const auto bekannt = m_qtProgramme.constFind(bus);
    if (bekannt != m_qtProgramme.constEnd())
        return *bekannt;
    const QVariant werkzeug = eigenschaft(MacAXIdentitaet{bus, QStringLiteral("/org/a11y/atspi/accessible/root")},
                                          QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("ToolkitName"));
    if (!werkzeug.isValid())
        return false; // asked again next time: the program may just have been busy
    // Compared as a beginning without regard to case, so "Qt" and "qt6" both count.
    const bool qt = werkzeug.toString().startsWith(QStringLiteral("Qt"), Qt::CaseInsensitive);
    m_qtProgramme.insert(bus, qt);
    return qt;
}

std::optional<MacAXIdentitaet> AtspiArbeiter::befund(const QString& frage) const
{
    const auto bekannt = m_befunde.constFind(frage);
    if (bekannt == m_befunde.constEnd())
        return std::nullopt;
    return *bekannt;
}

// A first answer, or the same one again, leaves `m_stand` alone. A different answer to a known
// question raises it, since whatever was built on the old one may be wrong.
void AtspiArbeiter::befundMerken(const QString& frage, const MacAXIdentitaet& antwort)
{
    const auto bekannt = m_befunde.constFind(frage);
    if (bekannt != m_befunde.constEnd() && !(*bekannt == antwort))
        ++m_stand;
    m_befunde.insert(frage, antwort);
}

std::optional<uint> AtspiArbeiter::rolle(const MacAXIdentitaet& element)
{
    // The line break keeps the two parts apart: neither a bus name nor an object path can contain
    // one, so two different elements cannot share a key.
    const QString schluessel = element.bus + u'\n' + element.pfad;
    const auto bekannt = m_rollen.constFind(schluessel);
    if (bekannt != m_rollen.constEnd())
        return *bekannt;
    const QDBusMessage antwort = rufen(element.bus, element.pfad, accessibleSchnittstelle, QStringLiteral("GetRole"));
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    // Kept until `vergessen`, which the role-change signal also triggers.
    const uint r = antwort.arguments().constFirst().toUInt();
    m_rollen.insert(schluessel, r);
    return r;
}

// Answers from memory when it can, so the result may be as old as the last signal that cleared it.
// Use `zustaendeFrisch` where the present state matters.
std::optional<quint64> AtspiArbeiter::zustaende(const MacAXIdentitaet& element)
{
    const auto bekannt = m_zustaende.constFind(element.bus + u'\n' + element.pfad);
    if (bekannt != m_zustaende.constEnd())
        return *bekannt;
    return zustaendeFrisch(element);
}

std::optional<quint64> AtspiArbeiter::zustaendeFrisch(const MacAXIdentitaet& element)
{
    const QDBusMessage antwort = rufen(element.bus, element.pfad, accessibleSchnittstelle, QStringLiteral("GetState"));
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    const QList<uint> woerter = qdbus_cast<QList<uint>>(antwort.arguments().constFirst());
    if (woerter.size() < 2)
        return std::nullopt;
    // The states come as two 32-bit words, the low one first: 0x1000 and 0x2 become 0x200001000.
    // State number n is then bit n of the result, also for numbers above 31. The cast must come
    // before the shift, or the upper word would be lost.
    const quint64 z = (quint64(woerter.at(1)) << 32) | woerter.at(0);
    const QString schluessel = element.bus + u'\n' + element.pfad;
    // A search may find a state that changed unannounced: what was answered from the old one is old.
    const auto bekannt = m_zustaende.constFind(schluessel);
    // Only a state known before and now different counts as a change; a first read does not.
    if (bekannt != m_zustaende.constEnd() && *bekannt != z)
        ++m_stand;
    m_zustaende.insert(schluessel, z);
    return z;
}

// Drops findings, roles and states together, since one focus or window change can outdate them
// all. Processes and toolkits stay, as they belong to the program and not to its tree. `m_fokus`
// stays as well; `verfolgterFokus` checks it again before giving it out.
void AtspiArbeiter::vergessen()
{
    ++m_stand;
    m_befunde.clear();
    m_rollen.clear();
    m_zustaende.clear();
}

void AtspiArbeiter::zustandGeaendert(const QDBusMessage& nachricht)
{
    const QVariantList a = nachricht.arguments();
    if (a.size() < 2)
        return;
    const QString zustand = a.at(0).toString();
    // The sender's bus name and object path together name the element that changed.
    const MacAXIdentitaet quelle{nachricht.service(), nachricht.path()};
    if (zustand == QStringLiteral("focused")) {
        // What was found around the old focus no longer says anything.
        vergessen();
        // A loss counts only for the element tracked at present. When B gains the focus and A's
        // loss arrives afterwards, A is no longer `m_fokus` and B stays.
        if (a.at(1).toInt() == 1)
            m_fokus = quelle;
        else if (m_fokus == quelle)
            m_fokus.reset();
        return;
    }
    // These two can concern more than the one element, so everything learnt goes. Other states
    // fall through to the narrower removal below.
    if (zustand == QStringLiteral("active") || zustand == QStringLiteral("defunct")) {
        vergessen();
        return;
    }
    // Another listener on the bus may have asked for every change: only this element's states go.
    if (m_zustaende.remove(quelle.bus + u'\n' + quelle.pfad) > 0)
        ++m_stand;
}

void AtspiArbeiter::eigenschaftGeaendert(const QDBusMessage& nachricht)
{
    // A field that turns into a password field keeps its focus but changes its role.
    const QVariantList a = nachricht.arguments();
    if (!a.isEmpty() && a.at(0).toString() == QStringLiteral("accessible-role"))
        vergessen();
}

void AtspiArbeiter::fensterGewechselt(const QDBusMessage&)
{
    vergessen();
}

void AtspiArbeiter::busnameGewechselt(const QDBusMessage& nachricht)
{
    // A program that leaves the bus takes its elements with it.
    const QVariantList a = nachricht.arguments();
    // The third argument is the name's new owner, empty when there is none any more. `m_fokus` is
    // not reset here: a state read from a departed element fails, and `verfolgterFokus` then gives
    // none.
    if (a.size() >= 3 && a.at(2).toString().isEmpty())
        vergessen();
}

// The focused element as the signals reported it, or none when it cannot be confirmed. None
// therefore means unknown, not that nothing has the focus.
std::optional<MacAXIdentitaet> AtspiArbeiter::verfolgterFokus()
{
    if (!m_bereit || !m_fokus)
        return std::nullopt;
    const std::optional<qint32> pid = prozess(m_fokus->bus);
    if (!pid)
        return std::nullopt;
    // An element of this very process is decided by `m_eigenerFokus` alone, without asking the
    // program about itself over the bus.
    if (*pid == qint32(getpid()))
        return m_eigenerFokus ? m_fokus : std::nullopt;
    // After `vergessen` this asks the program anew; later calls are answered from memory until a
    // signal drops the state. The focus bit must still be set, so a focus whose loss was not
    // announced is turned away once the state is read afresh.
    const std::optional<quint64> zustand = zustaende(*m_fokus);
    if (!zustand || !(*zustand & (quint64(1) << ATSPI_STATE_FOCUSED)))
        return std::nullopt;
    return m_fokus;
}

#include "moc_AtspiArbeiter.cpp"
