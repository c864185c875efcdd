#pragma once

#include "kurzbefehle/KuerzelNachbarn.h"

#include <QKeyCombination>
#include <QObject>

#include <optional>

class Kurzbefehle;

// Whether the dictation shortcut is claimed elsewhere: held exclusively by another program
// (`diktatBelegt`), or probably answered by a running launcher (`nachbar`). Only the conflict check
// changes it. One shared instance, main thread, kept for the process.
class KuerzelKonflikt : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool diktatBelegt READ diktatBelegt NOTIFY diktatBelegtGeaendert)
public:
    explicit KuerzelKonflikt(Kurzbefehle& kurzbefehle, QObject* parent = nullptr);

    static KuerzelKonflikt& shared();

    bool diktatBelegt() const { return m_diktatBelegt; }
    std::optional<KuerzelNachbarn::Treffer> nachbar() const { return m_nachbar; }
    // Each assignment is announced, also an unchanged one.
    void setzeDiktatBelegt(bool belegt);
    void setzeNachbar(std::optional<KuerzelNachbarn::Treffer> nachbar);

    // The hint shown next to the dictation shortcut's recorder; none without a conflict or without
    // a stored dictation shortcut.
    std::optional<QString> hinweisText() const;

    // The probe: whether another program holds the combination exclusively. Holds it for a moment
    // and lets it go at once when that works.
    bool belegt(QKeyCombination kombination) const;

Q_SIGNALS:
    void diktatBelegtGeaendert(bool belegt);
    void nachbarGeaendert();

private:
    Kurzbefehle& m_kurzbefehle;
    bool m_diktatBelegt = false;
    std::optional<KuerzelNachbarn::Treffer> m_nachbar;
};
