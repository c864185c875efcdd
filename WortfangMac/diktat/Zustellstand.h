#pragma once

#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacSatzanschluss.h"
#include "diktat/MacZielstand.h"
#include "textregeln/MailStuecke.h"

#include <QString>
#include <QUuid>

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
    // The warning the last insertion showed (the text left on the clipboard, an unsure target); none
    // when it showed none. The controller keeps it for the tray's status lines when the paste failed.
    std::optional<QString> letzteWarnung;
};
