#pragma once

#include "diktat/Zustellpaket.h"
#include "diktat/Zustellstand.h"
#include "diktat/Zustellweg.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The delivery of a finished dictation or edit: the history entry, the transcript line, the e-mail
// piece and the sentence continuation, then the paste through the text insertion. Keeps what the
// pastes before left behind (`Zustellstand`); the paste-last and copy-last commands use it too.
// Main thread; the controller owns one.
class Diktatzustellung : public Zustellweg {
public:
    // `onboardingVorn`: whether the onboarding window is the key window (it takes the text then);
    // none: never.
    explicit Diktatzustellung(std::function<bool()> onboardingVorn);

    // Never fail; true when the text went out (or the onboarding window took it).
    QCoro::Task<bool> zustellen(Zustellpaket paket) override;
    QCoro::Task<bool> bearbeitungZustellen(Bearbeitungspaket paket) override;

    // The paste-last and copy-last commands of the hotkeys and the menu.
    void letztesEinfuegen();
    void letztesKopieren();
    // At the program's end: no paste from now on; the one whose target may still answer its
    // keystroke is waited for, then the user's clipboard is back (`TextEinfueger::programmendeAbwarten`).
    void programmendeAbwarten();

    Zustellstand& stand() { return *m_stand; }
    const Zustellstand& stand() const { return *m_stand; }
    // For work that may outlive a call: the selection copy of an edit.
    std::shared_ptr<Zustellstand> geteilterStand() const { return m_stand; }

    // Newest first, at most 500; saved on the history's writer.
    static void verlaufEintragen(MacVerlaufEintrag eintrag);

private:
    std::function<bool()> m_onboardingVorn;
    // Shared with the insertion's follow-ups (the target's expiry, the automatic Return), which
    // may outlive a paste.
    std::shared_ptr<Zustellstand> m_stand;
};
