#pragma once

#include "diktat/AblageElement.h"

#include <QString>

// Clipboard content as the tests write and read it.

// The "text/plain" bytes of the content as UTF-8; empty without that target.
inline QString text(const AblageElement& e)
{
    for (const auto& [typ, daten] : e.typen) {
        if (typ == QStringLiteral("text/plain"))
            return QString::fromUtf8(daten);
    }
    return QString();
}

// A text as text programs offer it: UTF8_STRING and "text/plain".
inline AblageElement textInhalt(const QString& t)
{
    AblageElement e;
    e.setzen(QStringLiteral("UTF8_STRING"), t.toUtf8());
    e.setzen(QStringLiteral("text/plain"), t.toUtf8());
    return e;
}
