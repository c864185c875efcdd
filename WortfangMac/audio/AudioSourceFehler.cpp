/*
 * Builds the error values for a failed microphone start and words them for the user and the log.
 * Each factory sets `fall` and just the fields its case uses, so readers must look at `fall`
 * before trusting the rest. `schrittFehler` chooses the case from the failed step and its
 * PulseAudio status.
 */
#include "audio/AudioSourceFehler.h"

#include "grund/Format.h"

#include <pulse/def.h>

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

AudioSourceFehler AudioSourceFehler::tonserverStumm(const QString& schritt, qint32 status)
{
    // Step and status are filled in as for a failed step, then only the case is changed.
    AudioSourceFehler fehler = halSchritt(schritt, status);
    fehler.fall = Fall::tonserverStumm;
    return fehler;
}

AudioSourceFehler AudioSourceFehler::keinMikrofon()
{
    AudioSourceFehler fehler;
    fehler.fall = Fall::keinMikrofon;
    return fehler;
}

AudioSourceFehler AudioSourceFehler::schrittFehler(const QString& schritt, qint32 status)
{
    // A timeout counts as a silent server whichever step it hit; the step is kept for the log.
    if (status == PA_ERR_TIMEOUT)
        return tonserverStumm(schritt, status);
    // The same status from another step, such as reading the hardware format, stays a
    // `halSchritt`. Steps are compared by their text.
    if (status == PA_ERR_NOENTITY && schritt == HALSchritt::standardEingangLesen())
        return keinMikrofon();
    return halSchritt(schritt, status);
}

std::optional<QString> AudioSourceFehler::beschreibung() const
{
    if (fall == Fall::keinTonserver)
        return QStringLiteral("Kein Tonserver erreichbar — PulseAudio oder PipeWire starten, dann erneut diktieren.");
    if (fall == Fall::tonserverStumm)
        return QStringLiteral(
            "Der Tonserver antwortet nicht — PulseAudio oder PipeWire neu starten, dann erneut diktieren.");
    if (fall == Fall::keinMikrofon)
        return QStringLiteral("Kein Mikrofon gefunden — ein Mikrofon anschließen oder in den Toneinstellungen "
                              "einschalten, dann erneut diktieren.");
    // Only `halSchritt` leaves here, without a user text.
    if (fall != Fall::ungueltigesEingabeformat)
        return std::nullopt;
    // A rate of 44100 with two channels gives "44100 Hz, 2 Kanäle"; zero channels also take the
    // plural.
    const QString rate = formatiert(QStringLiteral("%.0f"), {abtastrate});
    const QString kanalText =
        kanaele == 1 ? QStringLiteral("1 Kanal") : formatiert(QStringLiteral("%lld Kanäle"), {qint64(kanaele)});
    return formatiert(QStringLiteral("Mikrofon meldet kein gültiges Format (%1$@ Hz, %2$@)"), {rate, kanalText});
}

QString AudioSourceFehler::protokoll() const
{
    switch (fall) {
    case Fall::halSchritt:
        return QStringLiteral("AudioSourceFehler.halSchritt(") + schritt + QStringLiteral(", Status ") +
               QString::number(status) + u')';
    case Fall::tonserverStumm:
        return QStringLiteral("AudioSourceFehler.tonserverStumm(") + schritt + QStringLiteral(", Status ") +
               QString::number(status) + u')';
    case Fall::keinTonserver:
        return QStringLiteral("AudioSourceFehler.keinTonserver");
    case Fall::keinMikrofon:
        return QStringLiteral("AudioSourceFehler.keinMikrofon");
    case Fall::ungueltigesEingabeformat:
        // Leaves the switch for the return below, where `beschreibung()` always has a text for
        // this case.
        break;
    }
    return QStringLiteral("AudioSourceFehler.ungueltigesEingabeformat(") + beschreibung().value_or(QString()) + u')';
}
