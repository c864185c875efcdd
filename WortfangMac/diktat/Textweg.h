#pragma once

#include "diktat/Laufeinstellungen.h"
#include "diktat/Stufenzeiten.h"
#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "textregeln/MailStuecke.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The text road of a finished dictation, from its transcript (the signal word already taken off) to
// what the delivery pastes: the replacement rules, the polish on the run's route, the rules again
// and, in e-mail mode, the e-mail piece. It keeps nothing: what it works with comes in with the
// call, what it made goes out with the result, and it marks its stages on the run's stage times.
namespace Textweg {

struct Eingabe {
    QString text;
    QString sprache; // the run's language
    DictationMode modus;
    Laufeinstellungen einstellungen; // the rules and the polish route
};

struct Ergebnis {
    QString roh;     // after the replacement rules
    QString poliert; // polished, ruled again and, in e-mail mode, laid out as its piece
    std::optional<MailStuecke::Rolle> rolle;
    // What the polish had to tell (a fallback to the raw text and why).
    std::optional<QString> politurMeldung;
    // The route the text took, for the log: "roh", "fm" or the route's id.
    QString wegLabel;
    // What `poliert` came from, for the history: a language model, the rule polish, or no polish.
    MacVerlaufEintrag::Politur politur = MacVerlaufEintrag::Politur::roh;
};

// Runs the road; none when `abbruch` ended it during the polish. `stufen` gets the rules' and the
// polish's time, the rules counted from `regelnBeginn`; it must outlive the call (the caller awaits
// it at once).
QCoro::Task<std::optional<Ergebnis>> formen(Eingabe eingabe, Stufenzeiten& stufen, Stufenzeiten::Zeitpunkt regelnBeginn,
                                            Abbruch abbruch);

} // namespace Textweg
