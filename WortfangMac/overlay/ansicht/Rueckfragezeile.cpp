/*
 * Lays out the discard question as one row: lamp, wrapping text, and two buttons stacked at the
 * right. Only the question text changes later, through setSekunden(). The buttons are not
 * connected here; the owner reaches them through the accessors.
 */
#include "overlay/ansicht/Rueckfragezeile.h"

#include "overlay/OverlayTexte.h"
#include "overlay/ansicht/FensterTextknopf.h"
#include "overlay/ansicht/Lampe.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/OverlayTaste.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The button labels are looked up in the translation context "OverlayView", not under this class's
// name; changing the context would detach them from their translations.
Rueckfragezeile::Rueckfragezeile(Uhr& uhr, QWidget* parent)
    : QWidget(parent)
    , m_lampe(new Lampe(uhr, this))
    , m_frage(new QLabel(this))
    , m_verwerfen(new FensterTextknopf(QCoreApplication::translate("OverlayView", "Verwerfen ⎋"),
                                       OverlayFarben::bernstein(), this))
    , m_weiter(new OverlayTaste(QCoreApplication::translate("OverlayView", "Weiter"), 20, 10, true, this))
{
    // The same minimum as Statuslinie, whose place this row takes.
    setMinimumHeight(34);
    m_lampe->setFixedWidth(Lampe::durchmesser + 3);
    m_frage->setWordWrap(true);
    // Plain text keeps Qt from guessing that the string is rich text.
    m_frage->setTextFormat(Qt::PlainText);
    m_frage->setAlignment(Qt::AlignCenter);
    m_frage->setFont(WerkbankAussehen::schrift(11));
    m_frage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    WerkbankFarbBindung::binden(m_frage, QPalette::WindowText, OverlayFarben::fensterText());

    auto* knoepfe = new QVBoxLayout;
    knoepfe->setSpacing(4);
    knoepfe->addWidget(m_verwerfen, 0, Qt::AlignRight);
    knoepfe->addWidget(m_weiter, 0, Qt::AlignRight);

    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(10);
    zeile->addWidget(m_lampe, 0, Qt::AlignVCenter);
    // The only stretching item, so the question gets all the width that lamp and buttons leave.
    zeile->addWidget(m_frage, 1, Qt::AlignVCenter);
    zeile->addLayout(knoepfe);
}

void Rueckfragezeile::setSekunden(int sekunden)
{
    m_frage->setText(OverlayTexte::rueckfrage(sekunden));
}

QString Rueckfragezeile::frage() const
{
    return m_frage->text();
}

#include "moc_Rueckfragezeile.cpp"
