#pragma once

#include "verlauf/ansicht/VerlaufPopover.h"

class ErneutPolieren;
class QComboBox;
class QLabel;
class QProgressBar;
class WerkbankTaste;

// The re-polish popover of the detail pane: "Modus" and "Politur" pickers, the language note for an
// entry without a stored language, the failure text of the last attempt, and "Polieren" (also on
// Return) with a busy indicator while it runs. Closes itself after a successful re-polish. The
// polish it started runs on when it is closed. Main thread.
class ErneutPolierenPopover : public VerlaufPopover {
    Q_OBJECT
public:
    // Takes ownership of `logik`.
    ErneutPolierenPopover(ErneutPolieren* logik, QWidget* parent);

    ErneutPolieren& logik() const { return *m_logik; }
    QComboBox* modusWahl() const { return m_modus; }
    QComboBox* wegWahl() const { return m_weg; }
    QLabel* sprachHinweis() const { return m_sprache; }
    QLabel* fehler() const { return m_fehler; }
    QProgressBar* arbeitet() const { return m_arbeitet; }
    WerkbankTaste* polierenKnopf() const { return m_knopf; }

protected:
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    void zustandZeigen();

    ErneutPolieren* m_logik;
    QComboBox* m_modus;
    QComboBox* m_weg;
    QLabel* m_sprache;
    QLabel* m_fehler;
    QProgressBar* m_arbeitet;
    WerkbankTaste* m_knopf;
};
