/*
 * Turns the audio layer's two kinds of start error into one StartFehler with a kind, a user text
 * and a log text.
 */
#include "diktat/StartFehler.h"

StartFehler StartFehler::ausQuelle(const AudioStartFehler& fehler)
{
    if (const auto* quelle = std::get_if<AudioSourceFehler>(&fehler)) {
        StartFehler f{Art::audioQuelle, quelle->beschreibung().value_or(QString()), quelle->protokoll()};
        switch (quelle->fall) {
        case AudioSourceFehler::Fall::halSchritt:
            // Only a step without a text of its own gets this one: status 5 gives the step's name
            // followed by " gescheitert (Status 5)".
            if (f.beschreibung.isEmpty())
                f.beschreibung =
                    quelle->schritt + QStringLiteral(" gescheitert (Status ") + QString::number(quelle->status) + u')';
            break;
        // Both cases differ only in their texts, which were already taken over above; the kind is
        // the same.
        case AudioSourceFehler::Fall::keinTonserver:
        case AudioSourceFehler::Fall::tonserverStumm:
            f.art = Art::tonserver;
            break;
        case AudioSourceFehler::Fall::keinMikrofon:
            f.art = Art::keinMikrofon;
            break;
        case AudioSourceFehler::Fall::ungueltigesEingabeformat:
            break;
        }
        return f;
    }
    // The source error has returned above, so the engine error is what remains; std::get would
    // throw on anything else.
    const auto& motor = std::get<EngineStartFehler>(fehler);
    return StartFehler{Art::audioMotor, motor.text,
                       QStringLiteral("Engine-Startfehler ") + QString::number(motor.code) + QStringLiteral(": ") +
                           motor.text};
}
