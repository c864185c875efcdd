/*
 * Adds up durations per stage in an array indexed by the enum and writes them as one log line.
 * Time enters through bis or hinzufuegen, and umbuchen only shifts it between stages, so their sum
 * is kept.
 */
#include "diktat/Stufenzeiten.h"

#include "grund/Uhr.h"

#include <algorithm>

namespace {

// Cuts towards zero: 1999999 ns give 1 ms. A negative duration gives 0.
qint64 ganzeMillisekunden(std::chrono::nanoseconds dauer)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(dauer, std::chrono::nanoseconds(0))).count();
}

} // namespace

Stufenzeiten::Stufenzeiten(const Uhr& uhr)
    : m_uhr(&uhr)
    , m_beginn(uhr.monoton())
{}

Stufenzeiten::Zeitpunkt Stufenzeiten::jetzt() const
{
    return m_uhr->monoton();
}

void Stufenzeiten::bis(Stufe stufe, Zeitpunkt von)
{
    hinzufuegen(stufe, jetzt() - von);
}

// Zero and negative durations are ignored, so no stage ever falls below zero; the clamp in
// umbuchen needs that as its upper bound.
void Stufenzeiten::hinzufuegen(Stufe stufe, std::chrono::nanoseconds dauer)
{
    if (dauer > std::chrono::nanoseconds(0))
        m_dauer[std::size_t(stufe)] += dauer;
}

void Stufenzeiten::umbuchen(Stufe von, Stufe nach, std::chrono::nanoseconds dauer)
{
    // With 50 ms in the source stage, asking for 40 leaves 10 there, while asking for 70 moves
    // just the 50.
    const std::chrono::nanoseconds teil = std::clamp(dauer, std::chrono::nanoseconds(0), m_dauer[std::size_t(von)]);
    m_dauer[std::size_t(von)] -= teil;
    m_dauer[std::size_t(nach)] += teil;
}

QString Stufenzeiten::name(Stufe stufe)
{
    switch (stufe) {
    case Stufe::datei:
        return QStringLiteral("Datei");
    case Stufe::motor:
        return QStringLiteral("Motor");
    case Stufe::netz:
        return QStringLiteral("Netz");
    case Stufe::regeln:
        return QStringLiteral("Regeln");
    case Stufe::politur:
        return QStringLiteral("Politur");
    case Stufe::verlauf:
        return QStringLiteral("Verlauf");
    case Stufe::ziel:
        return QStringLiteral("Ziel");
    case Stufe::zwischenablage:
        return QStringLiteral("Zwischenablage");
    case Stufe::pause:
        return QStringLiteral("Pause");
    case Stufe::tasten:
        return QStringLiteral("Tasten");
    }
    return QString();
}

QString Stufenzeiten::zeile() const
{
    QString text = QStringLiteral("Stufen: ");
    // Walks the enum by number, so a new stage needs a higher anzahl as well as its case in name.
    for (int i = 0; i < anzahl; ++i) {
        const auto stufe = Stufe(i);
        text += name(stufe) + u' ' + QString::number(ganzeMillisekunden(dauer(stufe))) + QStringLiteral(" ms · ");
    }
    return text + QStringLiteral("gesamt ") + QString::number(ganzeMillisekunden(jetzt() - m_beginn)) +
           QStringLiteral(" ms");
}
