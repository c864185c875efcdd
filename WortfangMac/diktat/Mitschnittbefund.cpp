/*
 * Judges whether a recording file is complete and words the result for the user. `pruefen` turns
 * the file's summary and the noted interruption into figures in seconds; `unvollstaendig` weighs
 * them against two thresholds, and `satz` picks the sentence from the same figures.
 */
#include "diktat/Mitschnittbefund.h"

#include "grund/Format.h"

#include <algorithm>
#include <cmath>

Mitschnittbefund Mitschnittbefund::pruefen(const DictationAudioFile::Bilanz& bilanz, double dauer,
                                           const std::optional<Stoerung>& stoerung, double fehlzeit,
                                           std::optional<double> laufzeit)
{
    Mitschnittbefund befund;
    befund.stoerung = stoerung;
    befund.aufnahmeSekunden = dauer;
    befund.dateiSekunden = std::max(0.0, bilanz.sekunden);
    // A run of 10 s with 7.5 s in the file lacks 2.5 s; a file longer than the run lacks 0.
    befund.fehlendeSekunden = std::max(0.0, laufzeit.value_or(dauer) - bilanz.sekunden);
    befund.fehlzeit = std::max(0.0, fehlzeit);
    // Failed writes and buffers of a deviating format both count as lost.
    befund.verlorenePuffer = bilanz.schreibfehler + bilanz.formatAbweichungen;
    // A loss the chain did not hear of in time still has its cause in the file.
    if (!befund.stoerung && befund.verlorenePuffer > 0)
        befund.stoerung = Stoerung{verlustUrsache(bilanz), false};
    return befund;
}

Mitschnittbefund::Ursache Mitschnittbefund::verlustUrsache(const DictationAudioFile::Bilanz& bilanz)
{
    return bilanz.speicherVoll ? Ursache::speicherVoll : Ursache::dateiFehler;
}

QString Mitschnittbefund::ursacheText(Ursache ursache)
{
    switch (ursache) {
    case Ursache::mikrofonWeg:
        return tr("Mikrofon weggefallen");
    case Ursache::tonserverWeg:
        return tr("Tonserver weggefallen");
    case Ursache::speicherVoll:
        return tr("Speicherplatz voll");
    case Ursache::dateiFehler:
        break;
    }
    return tr("Aufnahmedatei nicht schreibbar");
}

bool Mitschnittbefund::unvollstaendig() const
{
    const bool gesehen = stoerung || fehlzeit > bemerkteLuecke;
    // With a known interruption, 0.8 s missing is enough, being above 0.5; without one, and with
    // no `fehlzeit` above 0.5, the same 0.8 s passes because it stays under 2.0.
    const bool bemerkt = (stoerung && stoerung->schlussFehlt) || (gesehen && fehlendeSekunden > bemerkteLuecke);
    return verlorenePuffer > 0 || fehlendeSekunden > luecke || vorzeitigBeendet() || bemerkt;
}

bool Mitschnittbefund::vorzeitigBeendet() const
{
    return stoerung && stoerung->beendet;
}

bool Mitschnittbefund::leer() const
{
    return dateiSekunden <= 0;
}

// Meant for incomplete recordings: it does not ask `unvollstaendig` itself and would report at
// least 1 s missing even for a complete one.
QString Mitschnittbefund::satz() const
{
    // Whole seconds, never below 1: 0.2 becomes 1 and 2.5 becomes 3.
    const auto ganz = [](double sekunden) { return qint64(std::max(1.0, std::round(sekunden))); };
    // Nothing reached the file: no length to tell, only why.
    if (stoerung && leer())
        return formatiert(tr("%1$@ — nichts aufgenommen."), {ursacheText(stoerung->ursache)});
    if (vorzeitigBeendet()) {
        const QString ursache = ursacheText(stoerung->ursache);
        if (fehlendeSekunden > luecke)
            return formatiert(tr("%1$@ — die Aufnahme endete nach %2$lld s, davon %3$lld s nicht aufgenommen."),
                              {ursache, ganz(aufnahmeSekunden), ganz(fehlendeSekunden)});
        return formatiert(tr("%1$@ — die Aufnahme endete nach %2$lld s."), {ursache, ganz(aufnahmeSekunden)});
    }
    // An interruption is named only for what went missing after it; a gap before it (a microphone
    // slow to begin) has another cause, unknown.
    if (stoerung &&
        (stoerung->schlussFehlt || verlorenePuffer > 0 || fehlendeSekunden - stoerung->schonFehlend > bemerkteLuecke))
        return formatiert(tr("Aufnahme unvollständig — %1$lld s nicht aufgenommen (%2$@)."),
                          {ganz(fehlendeSekunden), ursacheText(stoerung->ursache)});
    // Also reached with an interruption that explains too little: 3.0 s missing, 2.8 s of it
    // beforehand, leaves 0.2 s, so no cause is named unless buffers or the end were lost.
    return formatiert(tr("Aufnahme unvollständig — %1$lld s nicht aufgenommen."), {ganz(fehlendeSekunden)});
}
