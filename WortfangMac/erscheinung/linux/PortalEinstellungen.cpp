/*
 * Asks the desktop portal for chosen settings and passes on later changes. First answers and
 * change signals both go through auspacken and leave as the signal wert, whose last argument tells
 * them apart.
 */
#include "erscheinung/linux/PortalEinstellungen.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>

namespace {

const QString dienst = QStringLiteral("org.freedesktop.portal.Desktop");
const QString pfad = QStringLiteral("/org/freedesktop/portal/desktop");
const QString schnittstelle = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalEinstellungen::PortalEinstellungen(QDBusConnection bus, QList<Schluessel> schluessel, QObject* parent)
    : QObject(parent)
    , m_schluessel(std::move(schluessel))
{
    if (!bus.isConnected())
        return;
    // Subscribed before the reads are sent, so a change made in between is not missed.
    bus.connect(dienst, pfad, schnittstelle, QStringLiteral("SettingChanged"), this,
                SLOT(einstellungGeaendert(QString, QString, QDBusVariant)));
    for (const Schluessel& s : std::as_const(m_schluessel)) {
        QDBusMessage anfrage = QDBusMessage::createMethodCall(dienst, pfad, schnittstelle, QStringLiteral("Read"));
        anfrage << s.bereich << s.name;
        auto* beobachter = new QDBusPendingCallWatcher(bus.asyncCall(anfrage), this);
        // The key is captured by value because the answer arrives after the loop. The watcher is a
        // child of this object, so no answer is handled once it is gone.
        connect(beobachter, &QDBusPendingCallWatcher::finished, this, [this, s](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusVariant> antwort = *w;
            // A failed read emits nothing.
            if (!antwort.isError())
                Q_EMIT wert(s.bereich, s.name, auspacken(antwort.argumentAt(0)), false);
        });
    }
}

QVariant PortalEinstellungen::auspacken(QVariant wert)
{
    // Peels nested variants, at most four layers: a value wrapped twice takes two passes, a plain
    // one none.
    for (int tiefe = 0; tiefe < 4 && wert.metaType() == QMetaType::fromType<QDBusVariant>(); ++tiefe)
        wert = qvariant_cast<QDBusVariant>(wert).variant();
    return wert;
}

bool PortalEinstellungen::istGanzzahl(const QVariant& wert)
{
    switch (wert.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return true;
    // Booleans, floating-point numbers and strings end here, as does an invalid value.
    default:
        return false;
    }
}

bool PortalEinstellungen::gefragt(const QString& bereich, const QString& name) const
{
    return std::any_of(m_schluessel.cbegin(), m_schluessel.cend(),
                       [&](const Schluessel& s) { return s.bereich == bereich && s.name == name; });
}

void PortalEinstellungen::einstellungGeaendert(const QString& bereich, const QString& name, const QDBusVariant& wert)
{
    // The signal reports any setting of the portal, so others are dropped. "this->" is needed
    // because the parameter hides the signal of the same name.
    if (gefragt(bereich, name))
        Q_EMIT this->wert(bereich, name, auspacken(QVariant::fromValue(wert)), true);
}

#include "moc_PortalEinstellungen.cpp"
