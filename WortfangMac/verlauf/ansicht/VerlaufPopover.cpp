/*
 * Builds a framed popup of fixed width and places it by the global rectangle of a button.
 */
#include "verlauf/ansicht/VerlaufPopover.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QScreen>

VerlaufPopover::VerlaufPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFixedWidth(breite);
    WerkbankFarbBindung::binden(this, QPalette::Window, Farbpalette::grund());
    WerkbankFarbBindung::binden(this, QPalette::WindowText, Farbpalette::kante());
}

void VerlaufPopover::zeigenAn(QWidget* knopf)
{
    // The size must be settled first, since the position is worked out from width() and height().
    adjustSize();
    const QRect anker(knopf->mapToGlobal(QPoint(0, 0)), knopf->size());
    QPoint ort(anker.center().x() - width() / 2, anker.top() - height() - 4);
    if (const QScreen* bildschirm = knopf->screen()) {
        const QRect flaeche = bildschirm->availableGeometry();
        if (ort.y() < flaeche.top())
            ort.setY(anker.bottom() + 4);
        // The inner max keeps the upper bound from falling below the lower one on a screen
        // narrower than the panel, which std::clamp does not allow.
        ort.setX(std::clamp(ort.x(), flaeche.left(), std::max(flaeche.left(), flaeche.right() - width())));
    }
    move(ort);
    show();
}

#include "moc_VerlaufPopover.cpp"
