#pragma once

#include "einstellungen/Dialoge.h"

// The desktop's file dialogs (through the platform theme or the portal where there is one), opened
// window-modal over the active window and awaited without a nested event loop. Main thread.
class QtDialoge final : public Dialoge {
public:
    static QtDialoge& shared();

    QCoro::Task<std::optional<QString>> ordnerWaehlen(QString start, QString titel, QString knopf) override;
    QCoro::Task<std::optional<QString>> speichernUnter(QString vorschlag, QString filter) override;
    QCoro::Task<std::optional<QString>> dateiWaehlen(QString start, QString titel, QString filter) override;
};
