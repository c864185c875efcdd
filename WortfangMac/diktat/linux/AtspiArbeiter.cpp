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

AtspiArbeiter::AtspiArbeiter()
{
    m_faden.setObjectName(QStringLiteral("Bedienungshilfen"));
    m_faden.start();
    moveToThread(&m_faden);
    QMetaObject::invokeMethod(this, &AtspiArbeiter::verbinden, Qt::QueuedConnection);
}

void AtspiArbeiter::verbinden()
{
    // The address of the accessibility bus, from the session bus's launcher.
    QDBusMessage frage = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage antwort = QDBusConnection::sessionBus().call(frage, QDBus::Block, 2000);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return;
    const QString adresse = antwort.arguments().constFirst().toString();
    if (adresse.isEmpty())
        return;
    m_bus = QDBusConnection::connectToBus(adresse, QStringLiteral("wortfang-bedienungshilfen"));
    if (!m_bus.isConnected())
        return;
    m_bereit = true;

    // Programs announce focus changes only while someone listens for them.
    m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                  this, SLOT(zustandGeaendert(QDBusMessage)));
    const QDBusMessage anmeldung = rufen(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                         QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                                         {QStringLiteral("object:state-changed:focused"), QStringList(), QString()});
    if (anmeldung.type() == QDBusMessage::ErrorMessage) {
        // Registries before the per-program form take the event alone.
        rufen(registry, QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
              QStringLiteral("RegisterEvent"), {QStringLiteral("object:state-changed:focused")});
    }
}

void AtspiArbeiter::einreihen(std::function<void()> auftrag)
{
    // Queued into the worker's event loop: jobs run one after the other, never nested.
    QMetaObject::invokeMethod(this, std::move(auftrag), Qt::QueuedConnection);
}

QDBusMessage AtspiArbeiter::rufen(const QString& dienst, const QString& pfad, const QString& schnittstelle,
                                  const QString& methode, const QVariantList& argumente)
{
    if (!m_bereit)
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), QString());
    QDBusMessage frage = QDBusMessage::createMethodCall(dienst, pfad, schnittstelle, methode);
    frage.setArguments(argumente);
    ++m_anrufe;
    return m_bus.call(frage, QDBus::Block, m_zeitlimitMs);
}

QVariant AtspiArbeiter::eigenschaft(const MacAXIdentitaet& element, const QString& schnittstelle, const QString& name)
{
    const QDBusMessage antwort = rufen(element.bus, element.pfad, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {schnittstelle, name});
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return QVariant();
    return antwort.arguments().constFirst().value<QDBusVariant>().variant();
}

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

void AtspiArbeiter::befundMerken(const QString& frage, const MacAXIdentitaet& antwort)
{
    m_befunde.insert(frage, antwort);
}

std::optional<uint> AtspiArbeiter::rolle(const MacAXIdentitaet& element)
{
    const QString schluessel = element.bus + u'\n' + element.pfad;
    const auto bekannt = m_rollen.constFind(schluessel);
    if (bekannt != m_rollen.constEnd())
        return *bekannt;
    const QDBusMessage antwort = rufen(element.bus, element.pfad, accessibleSchnittstelle, QStringLiteral("GetRole"));
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    const uint r = antwort.arguments().constFirst().toUInt();
    m_rollen.insert(schluessel, r);
    return r;
}

void AtspiArbeiter::zustandGeaendert(const QDBusMessage& nachricht)
{
    const QVariantList a = nachricht.arguments();
    if (a.size() < 2 || a.at(0).toString() != QStringLiteral("focused"))
        return;
    const MacAXIdentitaet quelle{nachricht.service(), nachricht.path()};
    // What was found around the old focus no longer says anything.
    m_befunde.clear();
    m_rollen.clear();
    if (a.at(1).toInt() == 1)
        m_fokus = quelle;
    else if (m_fokus == quelle)
        m_fokus.reset();
}

std::optional<MacAXIdentitaet> AtspiArbeiter::verfolgterFokus()
{
    if (!m_bereit || !m_fokus)
        return std::nullopt;
    const std::optional<qint32> pid = prozess(m_fokus->bus);
    if (!pid)
        return std::nullopt;
    if (*pid == qint32(getpid()))
        return m_eigenerFokus ? m_fokus : std::nullopt;
    const QDBusMessage antwort =
        rufen(m_fokus->bus, m_fokus->pfad, accessibleSchnittstelle, QStringLiteral("GetState"));
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    const QList<uint> woerter = qdbus_cast<QList<uint>>(antwort.arguments().constFirst());
    const quint64 zustand = woerter.size() >= 2 ? (quint64(woerter.at(1)) << 32) | woerter.at(0) : 0;
    if (!(zustand & (quint64(1) << ATSPI_STATE_FOCUSED)))
        return std::nullopt;
    return m_fokus;
}
