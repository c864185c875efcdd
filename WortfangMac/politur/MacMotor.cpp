/*
 * Turns the recognition engine into a stored id and a translated label, and an id back into the
 * engine. Reading compares the stored id with the `kennung` of each engine in `alle`, so an engine
 * left out of that list could be stored but not read back.
 */
#include "politur/MacMotor.h"

#include "audio/WhisperMac.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>

QString MacMotor::kennung() const
{
    switch (m_fall) {
    case appleLokal:
        return QStringLiteral("apple");
    case whisperLokal:
        return QStringLiteral("whisper");
    case cloud:
        return QStringLiteral("cloud");
    }
    return QStringLiteral("apple");
}

QString MacMotor::label() const
{
    switch (m_fall) {
    case appleLokal:
        return QCoreApplication::translate("MacMotor", "Geräte-Erkennung");
    case whisperLokal:
        return QCoreApplication::translate("MacMotor", "Whisper lokal");
    case cloud:
        return QCoreApplication::translate("MacMotor", "Cloud (eigener Schlüssel)");
    }
    return QString();
}

const std::array<MacMotor, 3>& MacMotor::alle()
{
    static const std::array<MacMotor, 3> liste{appleLokal, whisperLokal, cloud};
    return liste;
}

std::optional<MacMotor> MacMotor::aus(const QString& kennung)
{
    // The comparison is exact, including case: "Whisper" gives none.
    for (const MacMotor m : alle()) {
        if (m.kennung() == kennung)
            return m;
    }
    return std::nullopt;
}

MacMotor MacMotor::aktuell()
{
    return aus(Einstellung::macMotor.lesen()).value_or(appleLokal);
}

void MacMotor::setzen(MacMotor motor)
{
    Einstellung::macMotor.schreiben(motor.kennung());
    if (motor != whisperLokal)
        return;
    // The load runs later, from the event loop of the application object's thread. Without an
    // application object nothing is queued, but the choice is already stored.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { WhisperMac::shared().ladenFallsNoetig(); }, Qt::QueuedConnection);
}
