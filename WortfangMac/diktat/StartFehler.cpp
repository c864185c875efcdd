#include "diktat/StartFehler.h"

StartFehler StartFehler::ausQuelle(const AudioStartFehler& fehler)
{
    if (const auto* quelle = std::get_if<AudioSourceFehler>(&fehler)) {
        StartFehler f{Art::audioQuelle, quelle->beschreibung().value_or(QString()), QString()};
        if (quelle->fall == AudioSourceFehler::Fall::halSchritt) {
            f.protokoll = QStringLiteral("AudioSourceFehler.halSchritt(") + quelle->schritt +
                          QStringLiteral(", Status ") + QString::number(quelle->status) + u')';
            if (f.beschreibung.isEmpty())
                f.beschreibung =
                    quelle->schritt + QStringLiteral(" gescheitert (Status ") + QString::number(quelle->status) + u')';
        } else if (quelle->fall == AudioSourceFehler::Fall::keinTonserver) {
            f.art = Art::tonserver;
            f.protokoll = QStringLiteral("AudioSourceFehler.keinTonserver");
        } else {
            f.protokoll = QStringLiteral("AudioSourceFehler.ungueltigesEingabeformat(") + f.beschreibung + u')';
        }
        return f;
    }
    const auto& motor = std::get<EngineStartFehler>(fehler);
    return StartFehler{Art::audioMotor, motor.text,
                       QStringLiteral("Engine-Startfehler ") + QString::number(motor.code) + QStringLiteral(": ") +
                           motor.text};
}
