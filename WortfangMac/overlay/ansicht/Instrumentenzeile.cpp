/*
 * Stacks an exchangeable upper instrument on a level meter that stays for the life of the row.
 * Changing the kind deletes the old upper widget and builds a new one, so a pointer taken from an
 * accessor is valid only until the next change, and the accessors of the kinds not shown return
 * null.
 */
#include "overlay/ansicht/Instrumentenzeile.h"

#include "overlay/ansicht/BlasenPegel.h"
#include "overlay/ansicht/BlasenSkala.h"
#include "overlay/ansicht/Laufmarke.h"
#include "overlay/ansicht/Restfrist.h"

#include <QVBoxLayout>

Instrumentenzeile::Instrumentenzeile(Uhr& uhr, QWidget* parent)
    : QWidget(parent)
    , m_uhr(uhr)
    , m_stapel(new QVBoxLayout(this))
    , m_pegel(new BlasenPegel(uhr, this))
{
    m_stapel->setContentsMargins(0, 0, 0, 0);
    m_stapel->setSpacing(2);
    m_skala = new BlasenSkala(this);
    m_oben = m_skala;
    m_stapel->addWidget(m_oben);
    m_stapel->addWidget(m_pegel);
}

void Instrumentenzeile::setOben(Oben art, bool hell, bool ruhig)
{
    // For an unchanged kind the running instrument is kept, and only the scale's brightness is
    // passed on; `ruhig` counts only when a countdown is created.
    if (art == m_art && m_oben) {
        if (m_skala)
            m_skala->setHell(hell);
        return;
    }
    m_art = art;
    delete m_oben;
    m_skala = nullptr;
    m_laufmarke = nullptr;
    m_restfrist = nullptr;
    switch (art) {
    case Oben::skala:
        m_skala = new BlasenSkala(this);
        m_skala->setHell(hell);
        m_oben = m_skala;
        break;
    case Oben::laufmarke:
        m_laufmarke = new Laufmarke(this);
        m_oben = m_laufmarke;
        break;
    case Oben::restfrist:
        m_restfrist = new Restfrist(m_uhr, ruhig, this);
        m_oben = m_restfrist;
        break;
    }
    m_stapel->insertWidget(0, m_oben);
    // A child created under a visible parent starts hidden. Becoming visible is also what starts
    // the running marker.
    m_oben->show();
}

#include "moc_Instrumentenzeile.cpp"
