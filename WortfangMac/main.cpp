#include "app/ansicht/WortfangMacApp.h"
#include "app/linux/Anzeige.h"
#include "grund/DiagnoseLog.h"
#include "kurzbefehle/Tastennamen.h"

#include <QApplication>

#include <cstdio>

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
    QApplication anwendung(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wortfang"));
    QApplication::setApplicationVersion(QStringLiteral(WORTFANG_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("wortfang"));
    // A menu-bar application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    Tastennamen::installieren();
    WortfangMacApp wortfang;
    const int ausgang = anwendung.exec();
    wortfang.feierabend();
    return ausgang;
}
