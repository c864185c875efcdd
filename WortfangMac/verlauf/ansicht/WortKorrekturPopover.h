#pragma once

#include "verlauf/ansicht/VerlaufPopover.h"

class QLabel;
class QLineEdit;
class VerlaufSymbol;
class WerkbankTaste;
class WortKorrektur;

// The word-correction popover of the detail pane: what was recognised and what it should be, a
// live line whether that wording occurs in the shown text, the outcome of the last correction, a
// note on what storing does, and "Korrektur merken" (also on Return). Stays open after storing,
// with the fields emptied and the focus back in the first one. Main thread.
class WortKorrekturPopover : public VerlaufPopover {
    Q_OBJECT
public:
    // Takes ownership of `logik`.
    WortKorrekturPopover(WortKorrektur* logik, QWidget* parent);

    WortKorrektur& logik() const { return *m_logik; }
    QLineEdit* falschFeld() const { return m_falsch; }
    QLineEdit* richtigFeld() const { return m_richtig; }
    QWidget* liveZeile() const { return m_live; }
    QLabel* liveText() const { return m_liveText; }
    QLabel* hinweis() const { return m_hinweis; }
    WerkbankTaste* merkenKnopf() const { return m_knopf; }

protected:
    void keyPressEvent(QKeyEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    void zustandZeigen();

    WortKorrektur* m_logik;
    QLineEdit* m_falsch;
    QLineEdit* m_richtig;
    QWidget* m_live;
    VerlaufSymbol* m_liveSymbol;
    QLabel* m_liveText;
    QLabel* m_hinweis;
    WerkbankTaste* m_knopf;
};
