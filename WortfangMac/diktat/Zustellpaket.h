#pragma once

#include "diktat/DiktatKontext.h"
#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacZielstand.h"
#include "diktat/Stufenzeiten.h"
#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "textregeln/MailStuecke.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// What the delivery gets for a finished dictation.
struct Zustellpaket {
    QString roh;     // after the replacement rules: the raw text of history and delivery
    QString poliert; // polished, ruled again and, in e-mail mode, laid out as its piece
    // What `poliert` came from, kept with the history entry; none: not known.
    std::optional<MacVerlaufEintrag::Politur> politur;
    QString motorLabel;
    DictationMode modus = DictationMode::message;
    std::optional<QString> herkunft;
    QDateTime endzeit;
    std::optional<DiktatKontext> kontext;
    std::optional<MailStuecke::Rolle> rolle;
    std::optional<MacZielstand<MacAXIdentitaet>> ziel;
    QString sprache;
    // The dictation's stage times; the delivery adds its stages when there are any.
    std::shared_ptr<Stufenzeiten> stufen;
    // Whether the run's mode lets the automatic send through (a mode wheel choice may forbid it).
    bool autoSendErlaubt = true;
    // The run's discard: it reaches the paste, also one whose target has not fetched its text yet.
    Abbruch verwerfen = Abbruch::nie();
};

// What the delivery gets for a finished edit.
struct Bearbeitungspaket {
    QString neuerText;
    QString auswahl;
    QString anweisung;
    QString motorLabel;
    std::optional<MacZielstand<MacAXIdentitaet>> ziel;
    // As the dictation's.
    Abbruch verwerfen = Abbruch::nie();
};
