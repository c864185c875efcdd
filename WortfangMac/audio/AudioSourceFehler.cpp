#include "audio/AudioSourceFehler.h"

#include "grund/Format.h"

AudioSourceFehler AudioSourceFehler::ungueltigesEingabeformat(double abtastrate, quint32 kanaele)
{
    AudioSourceFehler fehler;
    fehler.fall = Fall::ungueltigesEingabeformat;
    fehler.abtastrate = abtastrate;
    fehler.kanaele = kanaele;
    return fehler;
}

AudioSourceFehler AudioSourceFehler::halSchritt(const QString& schritt, qint32 status)
{
    AudioSourceFehler fehler;
    fehler.fall = Fall::halSchritt;
    fehler.schritt = schritt;
    fehler.status = status;
    return fehler;
}

AudioSourceFehler AudioSourceFehler::keinTonserver()
{
    AudioSourceFehler fehler;
    fehler.fall = Fall::keinTonserver;
    return fehler;
}

std::optional<QString> AudioSourceFehler::beschreibung() const
{
    if (fall == Fall::keinTonserver)
        return QStringLiteral("Kein Tonserver erreichbar — PulseAudio oder PipeWire starten, dann erneut diktieren.");
    if (fall != Fall::ungueltigesEingabeformat)
        return std::nullopt;
    const QString rate = formatiert(QStringLiteral("%.0f"), {abtastrate});
    const QString kanalText =
        kanaele == 1 ? QStringLiteral("1 Kanal") : formatiert(QStringLiteral("%lld Kanäle"), {qint64(kanaele)});
    return formatiert(QStringLiteral("Mikrofon meldet kein gültiges Format (%1$@ Hz, %2$@)"), {rate, kanalText});
}
