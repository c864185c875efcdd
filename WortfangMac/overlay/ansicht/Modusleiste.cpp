/*
 * Builds one chip per spoke, marks the chip whose identifier equals the current mode, and passes a
 * click on as `gewaehlt` with the chip's identifier. A click marks nothing here; the mark moves
 * only when `setAktuell` is called or the row is rebuilt.
 */
#include "overlay/ansicht/Modusleiste.h"

#include "overlay/ansicht/ModusChip.h"

#include <QHBoxLayout>

Modusleiste::Modusleiste(QWidget* parent)
    : QWidget(parent)
{
    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(2);
}

void Modusleiste::setSpeichen(const QList<ModusRad::Speiche>& speichen)
{
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const ModusRad::Speiche& s : speichen) {
        auto* chip = new ModusChip(s.kennung, s.name, this);
        chip->setGedimmt(s.gedimmt);
        chip->setGewaehlt(s.kennung == m_aktuell);
        chip->setToolTip(s.hinweis);
        chip->setAccessibleDescription(s.hinweis);
        connect(chip, &QAbstractButton::clicked, this, [this, kennung = s.kennung] { Q_EMIT gewaehlt(kennung); });
        layout()->addWidget(chip);
        m_chips.append(chip);
    }
}

void Modusleiste::setAktuell(const QString& kennung)
{
    // Kept so that chips built later by `setSpeichen` are marked at once, whichever of the two
    // calls comes first.
    m_aktuell = kennung;
    for (ModusChip* chip : std::as_const(m_chips))
        chip->setGewaehlt(chip->kennung() == kennung);
}

void Modusleiste::setBedienbar(bool bedienbar)
{
    m_bedienbar = bedienbar;
    setAttribute(Qt::WA_TransparentForMouseEvents, !bedienbar);
}

#include "moc_Modusleiste.cpp"
