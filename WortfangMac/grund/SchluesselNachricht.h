#pragma once

#include <QObject>

// The process-wide notice that a cloud key was just written to the keychain
// ("wortfangSchluesselGeaendert"): the settings tab that stores a key sends it, the views and
// caches that depend on the stored key listen. Main thread.
class SchluesselNachricht : public QObject {
    Q_OBJECT
public:
    static SchluesselNachricht& shared();
    // Also drops the keys read so far, so every listener reads the new one.
    void senden();

Q_SIGNALS:
    void wortfangSchluesselGeaendert();

private:
    SchluesselNachricht() = default;
};
