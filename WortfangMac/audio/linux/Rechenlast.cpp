#include "audio/linux/Rechenlast.h"

#include <QFile>
#include <QList>
#include <QThread>

#include <algorithm>

namespace {

std::optional<Rechenlast::Blick> jetzt()
{
    QFile stat(QStringLiteral("/proc/stat"));
    QFile selbst(QStringLiteral("/proc/self/stat"));
    // Files of /proc report a size of 0: read until the end.
    if (!stat.open(QIODevice::ReadOnly) || !selbst.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Rechenlast::lesen(stat.readAll(), selbst.readAll());
}

} // namespace

std::optional<Rechenlast::Blick> Rechenlast::lesen(const QByteArray& stat, const QByteArray& selbst)
{
    Blick blick;
    bool summe = false;
    for (const QByteArray& zeile : stat.split('\n')) {
        if (!zeile.startsWith("cpu"))
            continue;
        if (zeile.size() > 3 && zeile.at(3) >= '0' && zeile.at(3) <= '9') {
            ++blick.cpus;
            continue;
        }
        // user nice system idle iowait irq softirq steal (guest time is in user already)
        const QList<QByteArray> felder = zeile.simplified().split(' ');
        if (felder.size() < 9)
            return std::nullopt;
        for (int i = 1; i <= 8; ++i) {
            bool ok = false;
            const quint64 wert = felder.at(i).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
            blick.gesamt += wert;
            if (i == 4 || i == 5)
                blick.frei += wert;
        }
        summe = true;
    }
    // The process's name stands in parentheses and may hold blanks and parentheses itself: the
    // fields that follow begin after the last ')'. utime and stime are the 14th and 15th field.
    const qsizetype klammer = selbst.lastIndexOf(')');
    if (!summe || blick.cpus < 1 || klammer < 0)
        return std::nullopt;
    const QList<QByteArray> felder = selbst.mid(klammer + 1).simplified().split(' ');
    if (felder.size() < 13)
        return std::nullopt;
    bool nutzerOk = false;
    bool systemOk = false;
    blick.eigene = felder.at(11).toULongLong(&nutzerOk) + felder.at(12).toULongLong(&systemOk);
    if (!nutzerOk || !systemOk)
        return std::nullopt;
    return blick;
}

std::optional<double> Rechenlast::fremdBelegt(const Blick& vorher, const Blick& nachher)
{
    if (nachher.gesamt <= vorher.gesamt || nachher.cpus < 1)
        return std::nullopt;
    const double gesamt = double(nachher.gesamt - vorher.gesamt);
    const double frei = double(nachher.frei - std::min(nachher.frei, vorher.frei));
    const double eigene = double(nachher.eigene - std::min(nachher.eigene, vorher.eigene));
    const double fremd = std::clamp(gesamt - frei - eigene, 0.0, gesamt);
    return fremd / gesamt * nachher.cpus;
}

std::optional<double> Rechenlast::fremdBelegt(std::chrono::milliseconds probe)
{
    const std::optional<Blick> vorher = jetzt();
    if (!vorher)
        return std::nullopt;
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, probe.count())));
    const std::optional<Blick> nachher = jetzt();
    if (!nachher)
        return std::nullopt;
    return fremdBelegt(*vorher, *nachher);
}
