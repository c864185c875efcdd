/*
 * Sends each message as an asynchronous Notify call and ties the server's later signals back to it
 * by id. The reply stores the id in m_letzte, which the next call passes on as the notification to
 * replace; 0 asks for a new one. A click runs m_aktion, and closing clears both members.
 */
#include "overlay/linux/DesktopMitteilung.h"

#include "grund/DiagnoseLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace {

const QString pfad = QStringLiteral("/org/freedesktop/Notifications");
const QString schnittstelle = QStringLiteral("org.freedesktop.Notifications");
const QString aktionsSchluessel = QStringLiteral("wortfang-aktion");

} // namespace

DesktopMitteilung::DesktopMitteilung(QObject* eltern)
    : QObject(eltern)
{
    // Slots are connected by their signature as text, so renaming one or changing its parameters
    // breaks the connection only at run time.
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(dienst(), pfad, schnittstelle, QStringLiteral("ActionInvoked"), this,
                SLOT(aktionAusgeloest(uint, QString)));
    bus.connect(dienst(), pfad, schnittstelle, QStringLiteral("NotificationClosed"), this,
                SLOT(geschlossen(uint, uint)));
}

void DesktopMitteilung::zeigen(const Mitteilung& mitteilung)
{
    QDBusMessage nachricht = QDBusMessage::createMethodCall(dienst(), pfad, schnittstelle, QStringLiteral("Notify"));
    QStringList aktionen;
    // The list holds pairs of key and label; the key comes back in ActionInvoked. A label without
    // an action gives no button.
    if (!mitteilung.knopf.isEmpty() && mitteilung.aktion)
        aktionen << aktionsSchluessel << mitteilung.knopf;
    // The urgency must travel as a byte, hence the uchar: 2 is critical, 1 normal.
    const QVariantMap hinweise{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(mitteilung.dringend ? 2 : 1))},
        {QStringLiteral("desktop-entry"), QStringLiteral("wortfang")},
    };
    nachricht << QStringLiteral("Wortfang") << m_letzte << QStringLiteral("wortfang") << QStringLiteral("Wortfang")
              << mitteilung.text << aktionen << hinweise << qint32(-1);
    m_aktion = aktionen.isEmpty() ? nullptr : mitteilung.aktion;
    QDBusPendingCallWatcher* warten =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(nachricht, 5000), this);
    connect(warten, &QDBusPendingCallWatcher::finished, this, [this, warten] {
        // Deletion waits for the event loop, so the watcher can still be read on the next line.
        warten->deleteLater();
        const QDBusPendingReply<uint> antwort = *warten;
        if (antwort.isError()) {
            // Logged once per outage: a successful call resets the flag.
            if (!m_ohneServerGemeldet) {
                m_ohneServerGemeldet = true;
                DiagnoseLog::schreiben(QStringLiteral("Mitteilung: kein Benachrichtigungsdienst (") +
                                       antwort.error().name() + QStringLiteral(") — Meldungen nur im Protokoll"));
            }
            return;
        }
        m_ohneServerGemeldet = false;
        m_letzte = antwort.value();
    });
}

void DesktopMitteilung::aktionAusgeloest(uint kennung, const QString& schluessel)
{
    // The signals may also concern other programs' notifications, so the id is compared first.
    if (kennung != m_letzte || schluessel != aktionsSchluessel || !m_aktion)
        return;
    // Called through a copy, because the action may lead to zeigen(), which overwrites m_aktion
    // while it would still be running.
    const std::function<void()> aktion = m_aktion;
    aktion();
}

void DesktopMitteilung::geschlossen(uint kennung, uint grund)
{
    Q_UNUSED(grund);
    if (kennung == m_letzte) {
        m_letzte = 0;
        m_aktion = nullptr;
    }
}

#include "moc_DesktopMitteilung.cpp"
