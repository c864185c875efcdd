#pragma once

#include "kurzbefehle/KuerzelNachbarn.h"

#include <QKeyCombination>
#include <QObject>

#include <optional>

class Kurzbefehle;

// Whether the dictation shortcut is claimed elsewhere: held exclusively by another program
// (`diktatBelegt`), or probably answered by a running launcher (`nachbar`); or whether this display
// cannot hold it at all as it is stored (`diktatNichtHaltbar`: "Ctrl+@" with the German layout,
// which a grab would take as Ctrl+Q, is not grabbed). Only the conflict check changes it. One shared
// instance, main thread, kept for the process.
class KuerzelKonflikt : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool diktatBelegt READ diktatBelegt NOTIFY diktatBelegtGeaendert)
    Q_PROPERTY(bool diktatNichtHaltbar READ diktatNichtHaltbar NOTIFY diktatNichtHaltbarGeaendert)
public:
    // What the probe of a combination finds.
    enum class Befund { frei, belegt, nichtHaltbar };

    explicit KuerzelKonflikt(Kurzbefehle& kurzbefehle, QObject* parent = nullptr);

    static KuerzelKonflikt& shared();

    bool diktatBelegt() const { return m_diktatBelegt; }
    bool diktatNichtHaltbar() const { return m_diktatNichtHaltbar; }
    std::optional<KuerzelNachbarn::Treffer> nachbar() const { return m_nachbar; }
    // Each assignment is announced, also an unchanged one.
    void setzeDiktatBelegt(bool belegt);
    void setzeDiktatNichtHaltbar(bool nichtHaltbar);
    void setzeNachbar(std::optional<KuerzelNachbarn::Treffer> nachbar);

    // The hint shown next to the dictation shortcut's recorder; none without a conflict or without
    // a stored dictation shortcut.
    std::optional<QString> hinweisText() const;

    // The probe: whether another program holds the combination exclusively, or this display cannot
    // hold it. Holds it for a moment and lets it go at once when that works. Without a display
    // nothing is found.
    Befund pruefen(QKeyCombination kombination) const;
    bool belegt(QKeyCombination kombination) const { return pruefen(kombination) == Befund::belegt; }

Q_SIGNALS:
    void diktatBelegtGeaendert(bool belegt);
    void diktatNichtHaltbarGeaendert(bool nichtHaltbar);
    void nachbarGeaendert();

private:
    Kurzbefehle& m_kurzbefehle;
    bool m_diktatBelegt = false;
    bool m_diktatNichtHaltbar = false;
    std::optional<KuerzelNachbarn::Treffer> m_nachbar;
};
