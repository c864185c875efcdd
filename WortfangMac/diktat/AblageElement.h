#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One piece of clipboard content: its targets (MIME types and the X11 text targets) with their
// bytes, in the owner's order. X11 has one such piece per selection.
struct AblageElement {
    QList<std::pair<QString, QByteArray>> typen;

    bool leer() const { return typen.isEmpty(); }
    bool hat(const QString& typ) const
    {
        for (const auto& [t, _] : typen) {
            if (t == typ)
                return true;
        }
        return false;
    }
    void setzen(const QString& typ, const QByteArray& daten) { typen.append({typ, daten}); }

    friend bool operator==(const AblageElement&, const AblageElement&) = default;
};
