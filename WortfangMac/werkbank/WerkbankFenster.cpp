#include "werkbank/WerkbankFenster.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace {

// Escape and Ctrl+W as they reach the window itself: only what no control inside took. An open
// drop-down list or menu is a window of its own and keeps them, so they close the innermost open
// thing first; a shortcut recorder records Escape. (A window shortcut would fire once the list had
// closed on the same key and take the window with it.)
class Schliesstasten : public QObject {
public:
    explicit Schliesstasten(QWidget* fenster)
        : QObject(fenster)
        , m_fenster(fenster)
    {
        fenster->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        if (objekt != m_fenster || ereignis->type() != QEvent::KeyPress)
            return false;
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const Qt::KeyboardModifiers mit = taste->modifiers() & ~Qt::KeypadModifier;
        const bool schliessen = (taste->key() == Qt::Key_Escape && mit == Qt::NoModifier) ||
                                (taste->key() == Qt::Key_W && mit == Qt::ControlModifier);
        if (!schliessen)
            return false;
        m_fenster->close();
        return true;
    }

private:
    QWidget* m_fenster;
};

} // namespace

namespace WerkbankFenster {

void schliesstastenEinrichten(QWidget* fenster)
{
    new Schliesstasten(fenster);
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
