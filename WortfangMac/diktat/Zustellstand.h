#pragma once

#include "diktat/AblageSicherung.h"
#include "diktat/Einfuegung.h"
#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacSatzanschluss.h"
#include "diktat/MacZielstand.h"
#include "grund/Abbruch.h"
#include "textregeln/MailStuecke.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <memory>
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
        // The change count the clipboard stands at while it holds nothing of the user's since the
        // write: the write's own, a discarded paste's placeholder's, or that of a clipboard manager
        // that took the pasted text over. The restore writes only there.
        quint64 stand = 0;
        // The pasted text, by which a clipboard manager's copy of it is known.
        QString text;
    };
    std::optional<Rueckgabe> ausstehendeRueckgabe;
    // The paste last begun, until the next one begins: a paste that comes while it has not released
    // the clipboard writes nothing until it has (see `Einfuegung`).
    std::shared_ptr<Einfuegung> einfuegung;
    // Pastes waiting for that one to release the clipboard.
    int wartendeEinfuegungen = 0;
    // Cancelled when the program's end begins (`TextEinfueger::programmendeAbwarten`): from then on
    // no paste writes the clipboard or presses a key, and no Return follows.
    Abbruch programmende;
    // Whether a paste waits: for its target to fetch its text, or for the one before to release the
    // clipboard.
    bool einfuegungWartet() const
    {
        return wartendeEinfuegungen > 0 ||
               (einfuegung && einfuegung->stand() != Einfuegung::Stand::geschrieben && !einfuegung->frei());
    }
    // The watch for a selection copy that did not come in time; a later paste or copy ends it.
    std::optional<QUuid> spaeteKopie;
    // The warning the last insertion showed (the text left on the clipboard, an unsure target); none
    // when it showed none. The controller keeps it for the tray's status lines when the paste failed.
    std::optional<QString> letzteWarnung;
};
