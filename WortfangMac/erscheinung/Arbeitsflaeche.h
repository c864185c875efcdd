#pragma once

#include <QString>
#include <QUrl>

// The desktop's ways to show things to the user: a web page in the default browser, a file in its
// program, a folder in the file manager, and a file selected in the file manager. Main thread.
// The application uses the desktop's; a test puts its own in place with `Ersatz`.
class Arbeitsflaeche {
public:
    virtual ~Arbeitsflaeche() = default;

    // Opens the address with the desktop's default program; false when none took it.
    virtual bool oeffnen(const QUrl& adresse) = 0;
    // Shows the file selected in the file manager; where no file manager answers, its folder opens.
    virtual void zeigen(const QString& datei) = 0;

    // The one in use: a test's replacement, else the desktop's.
    static Arbeitsflaeche& aktuell();

    // Replaces the one in use for the lifetime of this object (tests only).
    class Ersatz {
    public:
        explicit Ersatz(Arbeitsflaeche& ersatz);
        ~Ersatz();
        Ersatz(const Ersatz&) = delete;
        Ersatz& operator=(const Ersatz&) = delete;

    private:
        Arbeitsflaeche* m_vorher;
    };
};
