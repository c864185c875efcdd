#pragma once

#include "diktat/AblageSicherung.h"
#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacSatzanschluss.h"
#include "diktat/MacZielstand.h"
#include "textregeln/MailStuecke.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <optional>

// What the delivery remembers of the pastes before: for the process's life, never stored. Written
// by the text insertion and the delivery on the main thread; read by the next delivery, the
// paste-last and copy-last commands and the settings' previews.
struct Zustellstand {
    // The expected target of the last successful paste; forgotten 90 s after it.
    std::optional<MacZielstand<MacAXIdentitaet>> letztesZiel;
    // Identifies the last successful paste; guards the 90 s expiry of `letztesZiel`.
    std::optional<QUuid> einfuegeID;
    // The last paste's target, text and time, for continuing its sentence.
    MacSatzanschluss<MacAXIdentitaet> satzanschluss;
    // The last e-mail piece pasted, for joining the next one to it.
    std::optional<MailStuecke::Einfuegung> letztesMailStueck;
    // The last dictation's raw and polished text (for an edit: the selection and its new text).
    std::optional<QString> letztesRoh;
    std::optional<QString> letztesPoliert;
    // The restore a paste still owes: the user's content its text covers, and the change count of
    // its write. A paste or selection copy that finds that text still on the clipboard starts from
    // this backup instead of backing up the transient text; whichever restore runs last writes it.
    struct Rueckgabe {
        quint64 zaehler = 0;
        AblageSicherung sicherung;
    };
    std::optional<Rueckgabe> ausstehendeRueckgabe;
    // The change count of a paste whose keystroke went out and whose text the target has not fetched
    // yet: a busy target still takes it, and another paste of the same text would land twice.
    std::optional<quint64> offeneAbholung;
    // The watch for a selection copy that did not come in time; a later paste or copy ends it.
    std::optional<QUuid> spaeteKopie;
    // The warning the last insertion showed (the text left on the clipboard, an unsure target); none
    // when it showed none. The controller keeps it for the tray's status lines when the paste failed.
    std::optional<QString> letzteWarnung;
};
