/*
 * Hands dictations and edits on to the controller's own delivery; a null route selects that
 * delivery too.
 */
#include "diktat/MacDiktatController.h"

void MacDiktatController::zustellwegSetzen(Zustellweg* weg)
{
    m_zustellweg = weg ? weg : &m_zustellung;
}

QCoro::Task<bool> MacDiktatController::zustellen(Zustellpaket paket)
{
    // The run mode can only withdraw auto-send, never grant it.
    paket.autoSendErlaubt = paket.autoSendErlaubt && (!m_laufModus || m_laufModus->autoSendErlaubt);
    return m_zustellung.zustellen(std::move(paket));
}

QCoro::Task<bool> MacDiktatController::bearbeitungZustellen(Bearbeitungspaket paket)
{
    return m_zustellung.bearbeitungZustellen(std::move(paket));
}
