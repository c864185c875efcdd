#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The dialogs the settings ask the user through: choosing a folder and choosing where to save a
// file. The widget library provides the desktop's dialogs; tests answer with their own. Both are
// awaited on the main thread and end with none when the user cancels.
class Dialoge {
public:
    virtual ~Dialoge() = default;

    // A folder; `start` is where the dialog opens, `knopf` the confirming button, `titel` the message.
    virtual QCoro::Task<std::optional<QString>> ordnerWaehlen(QString start, QString titel, QString knopf) = 0;
    // A file to write; `vorschlag` is the proposed path (folder and name), `filter` the file types.
    virtual QCoro::Task<std::optional<QString>> speichernUnter(QString vorschlag, QString filter) = 0;
};
