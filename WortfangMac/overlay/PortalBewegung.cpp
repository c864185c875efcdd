#include "overlay/PortalBewegung.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString dienst = QStringLiteral("org.freedesktop.portal.Desktop");
const QString pfad = QStringLiteral("/org/freedesktop/portal/desktop");
const QString schnittstelle = QStringLiteral("org.freedesktop.portal.Settings");

const QString standardBereich = QStringLiteral("org.freedesktop.appearance");
const QString standardSchluessel = QStringLiteral("reduced-motion");
const QString gnomeBereich = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeSchluessel = QStringLiteral("enable-animations");
const QString kdeBereich = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeSchluessel = QStringLiteral("AnimationDurationFactor");

// Read answers a variant inside a variant (older portals) or a plain variant.
QVariant auspacken(QVariant wert)
{
    for (int tiefe = 0; tiefe < 4 && wert.metaType() == QMetaType::fromType<QDBusVariant>(); ++tiefe)
        wert = qvariant_cast<QDBusVariant>(wert).variant();
    return wert;
}

bool istZahl(const QVariant& wert)
{
    switch (wert.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// "false", "0", "no", "off" (any case) as off; none for anything else.
std::optional<bool> schalter(QString text)
{
    text = text.trimmed().toLower();
    if (text == QStringLiteral("false") || text == QStringLiteral("0") || text == QStringLiteral("no") ||
        text == QStringLiteral("off"))
        return false;
    if (text == QStringLiteral("true") || text == QStringLiteral("1") || text == QStringLiteral("yes") ||
        text == QStringLiteral("on"))
        return true;
    return std::nullopt;
}

} // namespace

PortalBewegung::PortalBewegung(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(dienst, pfad, schnittstelle, QStringLiteral("SettingChanged"), this,
                  SLOT(einstellungGeaendert(QString, QString, QDBusVariant)));
    lesen(standardBereich, standardSchluessel);
    lesen(gnomeBereich, gnomeSchluessel);
    lesen(kdeBereich, kdeSchluessel);
}

void PortalBewegung::lesen(const QString& bereich, const QString& schluessel)
{
    // Asynchronous: a portal started on demand must not hold up the first dictation.
    QDBusMessage anfrage = QDBusMessage::createMethodCall(dienst, pfad, schnittstelle, QStringLiteral("Read"));
    anfrage << bereich << schluessel;
    auto* beobachter = new QDBusPendingCallWatcher(m_bus.asyncCall(anfrage), this);
    connect(beobachter, &QDBusPendingCallWatcher::finished, this,
            [this, bereich, schluessel](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusVariant> antwort = *w;
                if (!antwort.isError())
                    uebernehmen(bereich, schluessel, antwort.argumentAt(0));
            });
}

void PortalBewegung::einstellungGeaendert(const QString& bereich, const QString& schluessel, const QDBusVariant& wert)
{
    uebernehmen(bereich, schluessel, QVariant::fromValue(wert));
}

void PortalBewegung::uebernehmen(const QString& bereich, const QString& schluessel, const QVariant& wert)
{
    if (bereich == standardBereich && schluessel == standardSchluessel)
        m_standard = ausStandard(wert);
    else if (bereich == gnomeBereich && schluessel == gnomeSchluessel)
        m_gnome = ausGnome(wert);
    else if (bereich == kdeBereich && schluessel == kdeSchluessel)
        m_kde = ausKde(wert);
}

std::optional<bool> PortalBewegung::ausStandard(const QVariant& wert)
{
    const QVariant innen = auspacken(wert);
    if (!istZahl(innen))
        return std::nullopt;
    // Unknown values count as no preference.
    return innen.toLongLong() == 1;
}

std::optional<bool> PortalBewegung::ausGnome(const QVariant& wert)
{
    const QVariant innen = auspacken(wert);
    if (innen.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return !innen.toBool();
}

std::optional<bool> PortalBewegung::ausKde(const QVariant& wert)
{
    const QVariant innen = auspacken(wert);
    if (istZahl(innen))
        return innen.toDouble() <= 0.0;
    if (innen.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double faktor = innen.toString().toDouble(&ok);
        if (ok)
            return faktor <= 0.0;
    }
    return std::nullopt;
}

std::optional<bool> PortalBewegung::ausDateien(const QString& ordner)
{
    const QSettings gtk(ordner + QStringLiteral("/gtk-3.0/settings.ini"), QSettings::IniFormat);
    const QVariant animationen = gtk.value(QStringLiteral("Settings/gtk-enable-animations"));
    if (animationen.isValid()) {
        if (const auto an = schalter(animationen.toString()))
            return !*an;
    }
    const QSettings kde(ordner + QStringLiteral("/kdeglobals"), QSettings::IniFormat);
    const QVariant faktor = kde.value(QStringLiteral("KDE/AnimationDurationFactor"));
    if (faktor.isValid()) {
        bool ok = false;
        const double f = faktor.toString().toDouble(&ok);
        if (ok)
            return f <= 0.0;
    }
    return std::nullopt;
}

bool PortalBewegung::reduziert() const
{
    if (m_standard)
        return *m_standard;
    if (m_gnome)
        return *m_gnome;
    if (m_kde)
        return *m_kde;
    return ausDateien(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).value_or(false);
}
