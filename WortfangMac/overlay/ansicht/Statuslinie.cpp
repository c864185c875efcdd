/*
 * Builds the status row from three columns: two of fixed width at the sides and the sentence
 * between them. The class only creates and arranges its children. Lamp and time display receive
 * the overlay's clock or state at construction, while the other elements are set from outside
 * through the accessors.
 */
#include "overlay/ansicht/Statuslinie.h"

#include "overlay/OverlayZustand.h"
#include "overlay/ansicht/EinzeilenText.h"
#include "overlay/ansicht/FensterTextknopf.h"
#include "overlay/ansicht/Lampe.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/Satzanzeige.h"
#include "overlay/ansicht/WorttaktKlinke.h"
#include "overlay/ansicht/Zeitanzeige.h"
#include "werkbank/WerkbankAussehen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

Statuslinie::Statuslinie(OverlayZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_lampe(new Lampe(zustand.uhr(), this))
    , m_modus(new EinzeilenText(WerkbankAussehen::schrift(10), 0.85, this))
    , m_zeit(new Zeitanzeige(zustand, this))
    , m_satz(new Satzanzeige(this))
    , m_worttakt(new WorttaktKlinke(this))
    , m_verwerfen(new FensterTextknopf(QCoreApplication::translate("OverlayView", "Verwerfen"),
                                       OverlayFarben::fensterTextLeise(), this))
{
    setMinimumHeight(34);
    m_modus->setFarbe(OverlayFarben::fensterTextLeise());

    auto* links = new QWidget(this);
    // A fixed width on both sides keeps the sentence from shifting when the mode name or the time
    // changes length.
    links->setFixedWidth(linksBreite);
    auto* linksStapel = new QVBoxLayout(links);
    linksStapel->setContentsMargins(0, 0, 0, 0);
    linksStapel->setSpacing(3);
    // Equal stretches above and below centre the stack vertically, and it stays centred when one
    // of its widgets is hidden.
    linksStapel->addStretch();
    linksStapel->addWidget(m_lampe);
    linksStapel->addWidget(m_modus);
    linksStapel->addWidget(m_zeit, 0, Qt::AlignLeft);
    linksStapel->addStretch();

    auto* rechts = new QWidget(this);
    rechts->setFixedWidth(rechtsBreite);
    auto* rechtsStapel = new QVBoxLayout(rechts);
    rechtsStapel->setContentsMargins(0, 0, 0, 0);
    rechtsStapel->setSpacing(4);
    rechtsStapel->addStretch();
    rechtsStapel->addWidget(m_worttakt, 0, Qt::AlignRight);
    rechtsStapel->addWidget(m_verwerfen, 0, Qt::AlignRight);
    rechtsStapel->addStretch();

    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(10);
    zeile->addWidget(links);
    // Takes what remains after 66 and 54 points of columns and two gaps of 10: a row 300 wide
    // leaves 160 for the sentence.
    zeile->addWidget(m_satz, 1, Qt::AlignVCenter);
    zeile->addWidget(rechts);
}

#include "moc_Statuslinie.cpp"
