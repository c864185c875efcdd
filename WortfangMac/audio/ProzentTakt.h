#pragma once

#include <QMutex>
#include <QString>

#include <functional>

// Turns download progress into whole-percent texts ("Sprachmodell wird geladen … 42 % von rund
// 142 MB"), each value once, only 1 to 99. One per installation; callable from any thread.
class ProzentTakt {
public:
    void takt(double anteil, const std::function<void(const QString&)>& melde);

private:
    QMutex m_schloss;
    int m_zuletzt = -1;
};
