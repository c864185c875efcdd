#pragma once

#include <QString>
#include <QStringList>

// What the sync's status line says after it joined two lists without a base: how many entries only
// this device had and how many only the record had.
inline QString vereintHinweis(int hier, int dort)
{
    const auto eintraege = [](int n) {
        return n == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(n);
    };
    QStringList teile;
    if (hier > 0)
        teile.append(eintraege(hier) + QStringLiteral(" nur von diesem Gerät"));
    if (dort > 0)
        teile.append(eintraege(dort) + QStringLiteral(" nur vom Server"));
    return QStringLiteral("Ohne gemeinsamen Stand abgeglichen, beide Listen vereint: %1 — was ein Gerät vorher "
                          "entfernt hatte, kann so wieder da sein")
        .arg(teile.join(QStringLiteral(", ")));
}
