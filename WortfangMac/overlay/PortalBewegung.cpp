/*
 * Collects up to three answers about reduced motion from the desktop portal and settles them into
 * one when asked. The portal reader reports values by signal, each is converted by the function
 * for its key and stored as yes, no or none. The query takes the first stored answer in a fixed
 * order and turns to the configuration files only if all three are none. Before the first signal
 * arrives, the files therefore decide.
 */
#include "overlay/PortalBewegung.h"

#include "erscheinung/linux/PortalEinstellungen.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString standardBereich = QStringLiteral("org.freedesktop.appearance");
const QString standardSchluessel = QStringLiteral("reduced-motion");
const QString gnomeBereich = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeSchluessel = QStringLiteral("enable-animations");
const QString kdeBereich = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeSchluessel = QStringLiteral("AnimationDurationFactor");

QVariant auspacken(const QVariant& wert)
{
    return PortalEinstellungen::auspacken(wert);
}

// Doubles count too, so a number is accepted whichever numeric type the portal wraps it in.
bool istZahl(const QVariant& wert)
{
    return PortalEinstellungen::istGanzzahl(wert) || wert.metaType().id() == QMetaType::Double;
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
    // None, unlike false, lets the caller go on to its next source.
    return std::nullopt;
}

} // namespace

PortalBewegung::PortalBewegung(QDBusConnection bus, QObject* parent)
    : QObject(parent)
{
    // Owned by this object through the parent, so no signal outlives it.
    auto* portal = new PortalEinstellungen(
        std::move(bus),
        {{standardBereich, standardSchluessel}, {gnomeBereich, gnomeSchluessel}, {kdeBereich, kdeSchluessel}}, this);
    connect(portal, &PortalEinstellungen::wert, this,
            [this](const QString& bereich, const QString& schluessel, const QVariant& wert, bool) {
                uebernehmen(bereich, schluessel, wert);
            });
}

void PortalBewegung::uebernehmen(const QString& bereich, const QString& schluessel, const QVariant& wert)
{
    // A value of an unexpected type stores none and so clears an earlier answer; the next source
    // then decides. Other keys change nothing.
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
    // Inverted, because the switch says that animations are on while the result says that motion
    // is reduced.
    return !innen.toBool();
}

std::optional<bool> PortalBewegung::ausKde(const QVariant& wert)
{
    const QVariant innen = auspacken(wert);
    // The factor scales durations: 0 means no animation and gives true, while 0.5 is merely faster
    // and gives false.
    if (istZahl(innen))
        return innen.toDouble() <= 0.0;
    // The factor may also arrive as text, such as "0.5"; text that is not a number gives none.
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
    // A missing file or key yields an invalid value. That, or a word the switch does not know,
    // falls through to the KDE file instead of counting as no.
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
    // A stored false ends the search as well: with false here and true from GNOME the result is
    // false.
    if (m_standard)
        return *m_standard;
    if (m_gnome)
        return *m_gnome;
    if (m_kde)
        return *m_kde;
    // Reached only without a portal answer, and then the files are consulted at each call; if they
    // are silent too, motion stays on.
    return ausDateien(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).value_or(false);
}

#include "moc_PortalBewegung.cpp"
