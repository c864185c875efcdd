#pragma once

#include "grund/DiagnoseLog.h"

#include <QFile>
#include <QStringList>

// The messages of the diagnose log (without their time stamps), for tests that check log lines.
namespace LogLeser {

inline QStringList meldungen()
{
    QFile f(DiagnoseLog::aktuelleDatei());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList ergebnis;
    for (const QString& zeile : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype ende = zeile.indexOf(QStringLiteral("] "));
        ergebnis.append(ende >= 0 ? zeile.mid(ende + 2) : zeile);
    }
    return ergebnis;
}

inline void leeren()
{
    QFile::remove(DiagnoseLog::aktuelleDatei());
}

} // namespace LogLeser
