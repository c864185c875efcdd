#include "werkbank/WerkbankFenster.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace WerkbankFenster {

void schliesstastenEinrichten(QWidget* fenster)
{
    for (const QKeySequence& folge : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* kuerzel = new QShortcut(folge, fenster);
        kuerzel->setContext(Qt::WindowShortcut);
        // An open drop-down list does not take these keys for itself: they close the innermost open
        // thing, the list, and leave the window.
        QObject::connect(kuerzel, &QShortcut::activated, fenster, [fenster] {
            if (QWidget* liste = QApplication::activePopupWidget()) {
                liste->close();
                return;
            }
            fenster->close();
        });
    }
}

void zentriertZeigen(QWidget* fenster)
{
    fenster->show();
    // Placed once it is shown: a window manager that has framed it by then gives the frame's size.
    QScreen* schirm = QGuiApplication::screenAt(QCursor::pos());
    if (!schirm)
        schirm = QGuiApplication::primaryScreen();
    if (schirm) {
        QRect rahmen = fenster->frameGeometry();
        rahmen.moveCenter(schirm->availableGeometry().center());
        fenster->move(rahmen.topLeft());
    }
    nachVorn(fenster);
}

void nachVorn(QWidget* fenster)
{
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

} // namespace WerkbankFenster
