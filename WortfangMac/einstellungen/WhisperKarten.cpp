/*
 * Turns the Whisper engine's state and the chosen engine into display values, storing nothing
 * between calls. zeilen() runs zeile() over the engine's cards, while stand() condenses the same
 * queries into one status. The text functions supply the translated wording for badges, progress
 * and footer.
 */
#include "einstellungen/WhisperKarten.h"

#include "audio/WhisperMac.h"
#include "grund/Format.h"

#include <QCoreApplication>

#include <cmath>

namespace WhisperKarten {

namespace {

// Free functions have no class to supply a translation context, so it is named here; without a
// matching entry Qt returns the German source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("ModellkartenTab", text);
}

} // namespace

Zeile zeile(const WhisperModellKarte& karte, const WhisperMac& w, MacMotor motor)
{
    Zeile z;
    z.karte = karte;
    const QString v = karte.variante;
    z.vorhanden = w.vorhandeneVarianten().contains(v);
    z.gewaehlt = w.gewaehlteVariante() == v;
    z.aktiv = z.vorhanden && z.gewaehlt && motor == MacMotor::whisperLokal;
    const bool laedtHerunter = w.downloadFortschritt().contains(v);
    z.laedt = laedtHerunter || w.ladendeVariante() == std::optional<QString>(v);
    if (z.aktiv)
        z.abzeichen = Zeile::Abzeichen::aktiv;
    else if (z.vorhanden)
        z.abzeichen = z.gewaehlt ? Zeile::Abzeichen::gewaehlt : Zeile::Abzeichen::geladen;
    // While loading, all three button flags keep their false default. Otherwise a missing model
    // offers only loading, a chosen one only deletion, and a present but unchosen one both
    // selection and deletion.
    if (!z.laedt) {
        z.ladenUndAuswaehlen = !z.vorhanden;
        z.auswaehlen = z.vorhanden && !z.gewaehlt;
        z.loeschen = z.vorhanden;
    }
    // A running download wins over the preparing line, since only it has a fraction to show; 1.2
    // would be clamped to 1.0.
    if (laedtHerunter) {
        z.fortschritt = Zeile::Fortschritt::balken;
        z.anteil = std::clamp(w.downloadFortschritt().value(v), 0.0, 1.0);
    } else if (z.laedt && !w.lastLoadError()) {
        z.fortschritt = Zeile::Fortschritt::vorbereitung;
    }
    return z;
}

QList<Zeile> zeilen(const WhisperMac& w, MacMotor motor)
{
    QList<Zeile> liste;
    for (const WhisperModellKarte& karte : w.karten())
        liste.append(zeile(karte, w, motor));
    return liste;
}

// The order of the tests matters: a failed load whose variant is still set would otherwise count
// as running.
OnboardingZeile::Stand stand(const WhisperMac& w, MacMotor motor)
{
    using Stand = OnboardingZeile::Stand;
    if (w.ladendeVariante() && w.lastLoadError())
        return Stand::problem;
    if (!w.downloadFortschritt().isEmpty() || w.ladendeVariante())
        return Stand::laeuft;
    if (w.vorhandeneVarianten().contains(w.gewaehlteVariante()))
        return Stand::gut;
    // A missing chosen model is a problem only while Whisper is the engine; otherwise the step is
    // merely open.
    if (motor == MacMotor::whisperLokal)
        return Stand::problem;
    return Stand::offen;
}

QString ladeFortschrittText(double anteil)
{
    // Truncated, so 0.999 shows 99 and 100 appears only at a full fraction.
    return formatiert(tr("Lädt … %1$lld %%"), {qint64(std::trunc(anteil * 100))});
}

QString vorbereitungsText()
{
    return tr("Wird vorbereitet — nach Start oder Update ~2–3 Minuten …");
}

QString abzeichenText(Zeile::Abzeichen abzeichen)
{
    switch (abzeichen) {
    case Zeile::Abzeichen::keins:
        return QString();
    case Zeile::Abzeichen::aktiv:
        return tr("Aktiv");
    case Zeile::Abzeichen::gewaehlt:
        return tr("Gewählt");
    case Zeile::Abzeichen::geladen:
        return tr("Geladen");
    }
    return QString();
}

QString fussnote(const WhisperMac& w)
{
    return formatiert(tr("%1$@ „Auswählen“ bestimmt nur, welches der beiden Modelle Whisper benutzt — ob überhaupt "
                         "Whisper erkennt, entscheidet der Punkt in der Überschrift.\n\n%2$@"),
                      {w.empfehlungText(), w.speicherText()});
}

} // namespace WhisperKarten
