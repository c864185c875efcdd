/*
 * Holds the one set of callbacks the dictation reports through, and wraps each in a method that
 * checks it is set, since calling an empty std::function throws.
 */
#include "diktat/Rueckmeldung.h"

namespace {

// Built at the first use, with every callback empty until installieren fills them.
Rueckmeldung& eingesetzt()
{
    static Rueckmeldung rueckmeldung;
    return rueckmeldung;
}

} // namespace

const Rueckmeldung& Rueckmeldung::shared()
{
    return eingesetzt();
}

// Replaces the whole set: a callback left empty in the new one is not kept from the old.
// References from shared() stay valid, as the object itself remains.
void Rueckmeldung::installieren(Rueckmeldung rueckmeldung)
{
    eingesetzt() = std::move(rueckmeldung);
}

void Rueckmeldung::hinweisZeigen(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion) const
{
    if (hinweis)
        hinweis(text, art, std::move(aktion));
}

void Rueckmeldung::hinweisZuruecknehmen(const QString& text) const
{
    if (hinweisZurueck)
        hinweisZurueck(text);
}

void Rueckmeldung::pegelZeigen(float wert) const
{
    if (pegel)
        pegel(wert);
}

void Rueckmeldung::zustellortSetzen(const std::optional<QRectF>& ort) const
{
    if (zustellort)
        zustellort(ort);
}

void Rueckmeldung::fehlerKnopfSetzen(std::optional<OverlayAktion> knopf) const
{
    if (naechsterFehlerKnopf)
        naechsterFehlerKnopf(std::move(knopf));
}

bool Rueckmeldung::leisteZeigt() const
{
    // The check comes first, so an unset callback answers false without being called.
    return bestaetigungsleiste && bestaetigungsleiste();
}

void Rueckmeldung::mikrofonOeffnen() const
{
    if (mikrofonEinstellungenOeffnen)
        mikrofonEinstellungenOeffnen();
}

bool Rueckmeldung::onboardingIstVorn() const
{
    return onboardingVorn && onboardingVorn();
}

bool Rueckmeldung::infobereichDa() const
{
    return infobereich && infobereich();
}
