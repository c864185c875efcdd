#pragma once

#include "diktat/AblageElement.h"

#include <QMimeData>

#include <functional>

// Clipboard content this process offers, target by target in a fixed order, and a callback each
// time another program fetches the text. Handed to QClipboard, which owns it.
class WortfangMimeDaten final : public QMimeData {
    Q_OBJECT
public:
    // Maps the targets of a saved or written content onto what Qt's X11 clipboard serves: the X11
    // text targets (UTF8_STRING, STRING, TEXT) become "text/plain", from which Qt serves them again.
    explicit WortfangMimeDaten(const AblageElement& inhalt);

    QStringList formats() const override;
    bool hasFormat(const QString& typ) const override;

    // Called on the main thread whenever a text target is fetched.
    std::function<void()> beiTextAbruf;

protected:
    QVariant retrieveData(const QString& typ, QMetaType art) const override;

private:
    AblageElement m_inhalt;
};
