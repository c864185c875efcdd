#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The dialogs the settings and the onboarding ask the user through: choosing a folder, a file to
// open, and where to save a file. The widget library provides the desktop's dialogs; tests answer
// with their own. All are awaited on the main thread and end with none when the user cancels.
class Dialoge {
public:
    virtual ~Dialoge() = default;

    // A folder; `start` is where the dialog opens, `knopf` the confirming button, `titel` the message.
    virtual QCoro::Task<std::optional<QString>> ordnerWaehlen(QString start, QString titel, QString knopf) = 0;
    // A file to write; `vorschlag` is the proposed path (folder and name), `filter` the file types.
    virtual QCoro::Task<std::optional<QString>> speichernUnter(QString vorschlag, QString filter) = 0;
    // An existing file to read; `start` is the folder the dialog opens in.
    virtual QCoro::Task<std::optional<QString>> dateiWaehlen(QString start, QString titel, QString filter) = 0;
};
