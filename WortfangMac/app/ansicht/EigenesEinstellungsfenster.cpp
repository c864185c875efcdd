/*
 * Provides the application's own settings window and lets zeigen() reuse the one it opened before.
 * The constructor only sets name and title and has MacEinstellungenFenster fill the widget;
 * registering, logging and showing happen in zeigen().
 */
#include "app/ansicht/EigenesEinstellungsfenster.h"

#include "einstellungen/ansicht/MacEinstellungenFenster.h"
#include "grund/DiagnoseLog.h"

#include <QPointer>

namespace {

// The one open window, forgotten when it closes (it deletes itself then).
QPointer<EigenesEinstellungsfenster>& offen()
{
    // A QPointer turns null by itself once the widget is destroyed, so no close handler has to
    // reset it.
    static QPointer<EigenesEinstellungsfenster> fenster;
    return fenster;
}

} // namespace

EigenesEinstellungsfenster::EigenesEinstellungsfenster(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(kennung());
    setWindowTitle(QStringLiteral("Wortfang"));
    MacEinstellungenFenster::einbetten(this);
}

EigenesEinstellungsfenster::~EigenesEinstellungsfenster() = default;

EigenesEinstellungsfenster* EigenesEinstellungsfenster::offenes()
{
    return offen().data();
}

EigenesEinstellungsfenster* EigenesEinstellungsfenster::zeigen()
{
    if (EigenesEinstellungsfenster* fenster = offen()) {
        MacEinstellungenFenster::nachVorn(fenster);
        return fenster;
    }
    auto* fenster = new EigenesEinstellungsfenster();
    // Without this attribute closing would only hide the window, and offen() would keep returning
    // the hidden one.
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    offen() = fenster;
    DiagnoseLog::schreiben(
        QStringLiteral("Einstellungen: showSettingsWindow: ohne Fenster — eigenes Fenster geöffnet"));
    MacEinstellungenFenster::zentriertZeigen(fenster);
    return fenster;
}

#include "moc_EigenesEinstellungsfenster.cpp"
