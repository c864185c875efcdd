#pragma once

#include "diktat/DiktatAuftrag.h"
#include "diktat/MacDiktatPhase.h"

#include <QString>

// The sentences of the overlay's status line per displayed phase, looked up in the application's
// string table (the German text is the key). Pure functions; the onboarding's first-recording page
// shows the dictation texts with the controller's phase.
namespace OverlayTexte {

// "Gleich … noch nicht sprechen", "Sprich jetzt …", "Wird verarbeitet …", "Fertig",
// "Nicht zugestellt"; empty for the idle phase.
QString statusText(const MacDiktatPhase& phase);
// The same for an edit of a selected text.
QString bearbeitungsText(const MacDiktatPhase& phase);
// The text of the job: `statusText` for a dictation, `bearbeitungsText` for an edit.
QString fuerAuftrag(const MacDiktatPhase& phase, const DiktatAuftrag& auftrag);
// "Diktat verwerfen? (42 s aufgenommen)", the number without digit grouping.
QString rueckfrage(int sekunden);
// The elapsed time and word count of the time display: "0:07 · 12".
QString zeitUndWoerter(int sekunden, int woerter);

} // namespace OverlayTexte
