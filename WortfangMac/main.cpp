#include "app/ansicht/WortfangMacApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication anwendung(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wortfang"));
    QApplication::setApplicationVersion(QStringLiteral(WORTFANG_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("wortfang"));
    // A menu-bar application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    WortfangMacApp wortfang;
    return anwendung.exec();
}
