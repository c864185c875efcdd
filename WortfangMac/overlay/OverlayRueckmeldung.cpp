/*
 * Binds the dictation's feedback callbacks and the storage warnings to one overlay window,
 * captured by reference, so a callback acts on the window as it is when called.
 */
#include "overlay/OverlayRueckmeldung.h"

#include "overlay/FunkePreset.h"
#include "overlay/OverlayFenster.h"

#include "grund/Speicherwarnung.h"

Rueckmeldung overlayRueckmeldung(OverlayFenster& fenster)
{
    Rueckmeldung r;
    r.hinweis = [&fenster](const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion) {
        fenster.hinweis(text, art, std::move(aktion));
    };
    r.hinweisZurueck = [&fenster](const QString& text) { fenster.hinweisZuruecknehmen(text); };
    r.pegel = [&fenster](float pegel) { fenster.zustand.setPegel(pegel); };
    r.zustellort = [&fenster](const std::optional<QRectF>& ort) { fenster.zustellort = ort; };
    // The button is only stored here; passing none replaces one that was stored earlier.
    r.naechsterFehlerKnopf = [&fenster](std::optional<OverlayAktion> knopf) {
        fenster.naechsterFehlerKnopf = std::move(knopf);
    };
    // Needs no window: the preset is read at each call, and one without a bar duration answers
    // false.
    r.bestaetigungsleiste = [] { return FunkePresets::leistenDauer(FunkePresets::lesen()).has_value(); };
    return r;
}

void speicherwarnungenZeigen(OverlayFenster& fenster)
{
    Speicherwarnung::shared().empfangen(&fenster, [&fenster](const QString& text) { fenster.warnungBeifuegen(text); });
}
