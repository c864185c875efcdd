#pragma once

#include "LogLeser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The stage lines the program logs for every dictation ("Stufen: Datei 12 ms · … · gesamt 131 ms"),
// read back for tests and benchmarks.
namespace StufenLeser {

struct Stufe {
    QString name;
    qint64 ms = 0;
    friend bool operator==(const Stufe&, const Stufe&) = default;
};

// The stages of one line in their order, the total last as "gesamt"; none when it is no stage line.
inline std::optional<QList<Stufe>> lesen(const QString& zeile)
{
    const QString anfang = QStringLiteral("Stufen: ");
    if (!zeile.startsWith(anfang))
        return std::nullopt;
    QList<Stufe> stufen;
    for (const QString& teil : zeile.mid(anfang.size()).split(QStringLiteral(" · "))) {
        const QStringList woerter = teil.split(u' ');
        bool zahl = false;
        const qint64 ms = woerter.size() == 3 ? woerter.at(1).toLongLong(&zahl) : 0;
        if (!zahl || woerter.at(2) != QStringLiteral("ms"))
            return std::nullopt;
        stufen.append(Stufe{woerter.at(0), ms});
    }
    if (stufen.isEmpty() || stufen.last().name != QStringLiteral("gesamt"))
        return std::nullopt;
    return stufen;
}

// Every stage line of the diagnose log, oldest first.
inline QList<QList<Stufe>> ausProtokoll()
{
    QList<QList<Stufe>> zeilen;
    for (const QString& m : LogLeser::meldungen()) {
        if (const auto stufen = lesen(m))
            zeilen.append(*stufen);
    }
    return zeilen;
}

// The sum of the stages without the total.
inline qint64 summe(const QList<Stufe>& stufen)
{
    qint64 s = 0;
    for (qsizetype i = 0; i + 1 < stufen.size(); ++i)
        s += stufen.at(i).ms;
    return s;
}

} // namespace StufenLeser
