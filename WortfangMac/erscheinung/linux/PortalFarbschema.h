#pragma once

#include "erscheinung/FarbschemaQuelle.h"

#include <QDBusConnection>

// The desktop portal's "color-scheme" of "org.freedesktop.appearance" (0 no preference, 1 dark,
// 2 light), read once without blocking and followed through its SettingChanged signal. Without a
// session bus or portal it stays without an answer. Main thread.
class PortalFarbschema final : public FarbschemaQuelle {
    Q_OBJECT
public:
    explicit PortalFarbschema(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    std::optional<Farbschema> aktuell() const override { return m_schema; }

    // The portal's number as a scheme; none for a value that is no number.
    static std::optional<Farbschema> ausWert(const QVariant& wert);

private:
    void uebernehmen(std::optional<Farbschema> schema);

    std::optional<Farbschema> m_schema;
    bool m_geaendertGemeldet = false;
};
