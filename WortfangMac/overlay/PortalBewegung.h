#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Whether the desktop asks for reduced motion: the portal's "reduced-motion" of
// "org.freedesktop.appearance" (1 = reduce), else what older portals pass on of the desktops' own
// switches (GNOME's "enable-animations", KDE's "AnimationDurationFactor" of 0), else the same two
// in their files (~/.config/gtk-3.0/settings.ini, ~/.config/kdeglobals). The portal is read once
// without blocking and followed through its change signal. Main thread.
class PortalBewegung : public QObject {
    Q_OBJECT
public:
    explicit PortalBewegung(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Read at every call; the files only when the portal gave no answer.
    bool reduziert() const;

    // The portal's values read as the request for reduced motion; none for a value of another type.
    static std::optional<bool> ausStandard(const QVariant& wert);
    static std::optional<bool> ausGnome(const QVariant& wert);
    static std::optional<bool> ausKde(const QVariant& wert);
    // The two files under a configuration folder; none when neither says anything.
    static std::optional<bool> ausDateien(const QString& konfigurationsOrdner);

private:
    void uebernehmen(const QString& bereich, const QString& schluessel, const QVariant& wert);

    std::optional<bool> m_standard;
    std::optional<bool> m_gnome;
    std::optional<bool> m_kde;
};
