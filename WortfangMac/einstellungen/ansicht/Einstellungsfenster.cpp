/*
 * Keeps a single settings window: zeigen() brings the open one to the front or makes, remembers
 * and centres a new one.
 */
#include "einstellungen/ansicht/Einstellungsfenster.h"

#include "einstellungen/ansicht/MacEinstellungenFenster.h"

#include <QPointer>

namespace {

// The QPointer turns null by itself when closing deletes the window. offenes() then answers null,
// and the next zeigen() builds a fresh window instead of touching a dead one.
QPointer<Einstellungsfenster>& offen()
{
    static QPointer<Einstellungsfenster> fenster;
    return fenster;
}

} // namespace

Einstellungsfenster::Einstellungsfenster(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(kennung());
    setWindowTitle(tr("Wortfang-Einstellungen"));
    MacEinstellungenFenster::einbetten(this);
}

Einstellungsfenster::~Einstellungsfenster() = default;

Einstellungsfenster* Einstellungsfenster::offenes()
{
    return offen().data();
}

Einstellungsfenster* Einstellungsfenster::zeigen()
{
    if (Einstellungsfenster* fenster = offen()) {
        MacEinstellungenFenster::nachVorn(fenster);
        return fenster;
    }
    auto* fenster = new Einstellungsfenster();
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    offen() = fenster;
    MacEinstellungenFenster::zentriertZeigen(fenster);
    return fenster;
}

#include "moc_Einstellungsfenster.cpp"
