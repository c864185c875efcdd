/*
 * Shows a changed reading by building a new header and swapping it into the one-item layout;
 * height and accessible name are taken over from each new header.
 */
#include "modi/ansicht/ModiKopf.h"

#include "werkbank/WerkbankZonenkopf.h"

#include <QVBoxLayout>

ModiKopf::ModiKopf(const QString& titel, const QString& ablesung, QWidget* parent)
    : QWidget(parent)
    , m_titel(titel)
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAblesung(ablesung);
}

void ModiKopf::setAblesung(const QString& ablesung)
{
    // While there is no header, an empty reading must pass too, although it equals the initial
    // m_ablesung: the constructor gets its first header this way.
    if (m_kopf && ablesung == m_ablesung)
        return;
    m_ablesung = ablesung;
    auto* neu = new WerkbankZonenkopf(m_titel, ablesung, this);
    if (m_kopf) {
        // The layout hands back the old item; it is the caller's to delete.
        delete layout()->replaceWidget(m_kopf, neu);
        delete m_kopf;
    } else {
        layout()->addWidget(neu);
    }
    m_kopf = neu;
    setFixedHeight(neu->height());
    setAccessibleName(neu->accessibleName());
}

#include "moc_ModiKopf.cpp"
