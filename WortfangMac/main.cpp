#include "app/ansicht/WortfangMacApp.h"
#include "app/linux/Anzeige.h"
#include "grund/DiagnoseLog.h"
#include "grund/linux/SecretServiceTresor.h"
#include "kurzbefehle/Tastennamen.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Without a display Qt would abort with a message of its own; the user gets ours, and the log
    // keeps it for the error report.
    if (const std::optional<QString> grund = Anzeige::fehlt()) {
        const QString text = QStringLiteral("Wortfang startet nicht: ") + *grund;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        DiagnoseLog::schreiben(text);
        return 1;
    }
    int ausgang = 0;
    {
        QApplication anwendung(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Wortfang"));
        QApplication::setApplicationVersion(QStringLiteral(WORTFANG_VERSION));
        QApplication::setDesktopFileName(QStringLiteral("wortfang"));
        // A menu-bar application: closing its last window does not end it.
        QApplication::setQuitOnLastWindowClosed(false);
        Tastennamen::installieren();
        WortfangMacApp wortfang;
        ausgang = anwendung.exec();
        wortfang.feierabend();
        // A keyring call still under way on its own thread (the start-up's warm-up, a slow store)
        // is given a moment to end before anything is torn down, and none starts after it.
        SecretServiceTresor::abschliessen(std::chrono::seconds(2));
    }
    // One still running (a store that does not answer) would meet the libraries' exit handlers
    // freeing what it uses: the process then ends without them. Everything of ours is saved.
    if (!SecretServiceTresor::ruhig(std::chrono::milliseconds(0))) {
        DiagnoseLog::schreiben(QStringLiteral("Ende: ein Aufruf des Schlüsselbunds läuft noch — Ende ohne Aufräumen"));
        std::fflush(nullptr);
        std::_Exit(ausgang);
    }
    return ausgang;
}
