#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own for a test, small enough to fill: a tmpfs mounted in a mount namespace
// of the calling thread, which the threads it starts afterwards share and the rest of the machine
// never sees. As root that needs nothing more; otherwise it takes a user namespace, which the
// kernel grants only while the process has a single thread: a test program that links this file
// enters it before `main` (with its own user and group ids mapped to themselves, and no rights
// raised but while mounting). Without either there is none, and `grund` says why (the test skips).
//
// Made, filled and dropped on the thread that runs the test.
class KleinesDateisystem {
public:
    explicit KleinesDateisystem(int kibibyte = 160);
    ~KleinesDateisystem();

    KleinesDateisystem(const KleinesDateisystem&) = delete;
    KleinesDateisystem& operator=(const KleinesDateisystem&) = delete;

    bool bereit() const { return m_eingehaengt; }
    const QString& grund() const { return m_grund; }
    QString pfad() const { return m_ordner.path(); }

    // Takes what is left, so the next file that needs a block fails with "No space left on device".
    bool fuellen();
    // Gives that space back.
    void freigeben();
    // Mounts it again read-only: the next write fails with "Read-only file system".
    bool schreibschuetzen();

private:
    QTemporaryDir m_ordner;
    bool m_eingehaengt = false;
    QString m_grund;
};
