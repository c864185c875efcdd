#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

// What the user must hear about the data the program keeps for them: settings or history that
// could not be saved, a file or entries that could not be read and were put aside. The stores
// report here (they live below the overlay and the shell); the shell installs the receiver that
// shows the text in the overlay or as a desktop notification. Each kind is told once per run, with
// the text of its first report; every report is in the diagnose log anyway. Reports that come
// before the receiver is installed (a file read at start) wait for it.
//
// One shared instance; `melden` is callable from any thread.
class Speicherwarnung {
public:
    enum class Art {
        einstellungenNichtGesichert,
        einstellungenNichtLesbar,
        einstellungenBeiseite,
        verlaufNichtGesichert,
        verlaufBeiseite,
    };

    static Speicherwarnung& shared();

    void melden(Art art, const QString& text);
    // `empfaenger` runs on the thread of `kontext`, queued, never inside `melden`; the kinds
    // reported so far are handed to it at once.
    void empfangen(QObject* kontext, std::function<void(const QString&)> empfaenger);

    // Inspection (tests): every kind told so far with its text, oldest first.
    QList<std::pair<Art, QString>> gemeldet() const;
    // Forgets what was told, so a test can see a kind again.
    void vergessen();

private:
    void zustellen(const QString& text);

    mutable QMutex m_sperre;
    QList<std::pair<Art, QString>> m_gemeldet;
    QPointer<QObject> m_kontext;
    std::function<void(const QString&)> m_empfaenger;
};
