/*
 * Puts the preconditions of a test in place and judges the program's start and end. Start-up is
 * recognised by searching the log messages, the end by the process's exit.
 */
#include "EndeZuEnde.h"

#include "LogLeser.h"
#include "PulseTestHilfen.h"

#include "grund/Einstellungsschluessel.h"

namespace EndeZuEnde {

bool umgebungDa(Ton ton)
{
    return (ton == Ton::entbehrlich || PulseTestHilfen::serverDa()) && !qEnvironmentVariableIsEmpty("DISPLAY");
}

void eingerichtet(const QString& motor)
{
    Einstellung::onboardingErledigt.schreiben(true);
    if (!motor.isEmpty())
        Einstellung::macMotor.schreiben(motor);
    Einstellung::languageCode.schreiben(QStringLiteral("de-DE"));
}

QProcessEnvironment programmUmgebung(const QString& skriptOrdner, const QUrl& openai)
{
    QProcessEnvironment env;
    if (!openai.isEmpty())
        env.insert(QStringLiteral("WORTFANG_OPENAI_BASIS"), openai.toString());
    erkennerSkriptSetzen(env, skriptOrdner);
    return env;
}

bool zeileDa(const QString& anfang, const QString& enthaelt)
{
    // An empty `enthaelt` is contained in every string, so then the prefix alone decides.
    for (const QString& m : LogLeser::meldungen()) {
        if (m.startsWith(anfang) && m.contains(enthaelt))
            return true;
    }
    return false;
}

bool kuerzelBereit()
{
    return zeileDa(QStringLiteral("Start: Diktat-Kürzel "), QStringLiteral(" bereit ("));
}

bool regulaerBeendet(QProcess& prozess, int fristMs)
{
    prozess.terminate();
    // The exit code means something only after a normal exit, hence the order; on a timeout the
    // process is not killed here.
    return prozess.waitForFinished(fristMs) && prozess.exitStatus() == QProcess::NormalExit && prozess.exitCode() == 0;
}

} // namespace EndeZuEnde
