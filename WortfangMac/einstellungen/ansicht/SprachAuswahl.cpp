/*
 * Swaps the combo box's own menu for the searchable popup and turns the tag chosen there back into
 * the current item.
 */
#include "einstellungen/ansicht/SprachAuswahl.h"

#include "einstellungen/ansicht/SprachWahl.h"

void SprachAuswahl::showPopup()
{
    // A list closed a moment ago may still wait for its deletion.
    if (m_wahl && m_wahl->isVisible())
        return;
    QStringList kennungen;
    for (int i = 0; i < count(); ++i)
        kennungen.append(itemData(i).toString());
    m_wahl = SprachWahl::aufklappen(this, kennungen, currentData().toString());
    connect(m_wahl.data(), &SprachWahl::gewaehlt, this, [this](const QString& kennung) {
        const int index = findData(kennung);
        if (index < 0)
            return;
        setCurrentIndex(index);
        // `setCurrentIndex` does not emit `activated`, which Qt keeps for choices by the user, so
        // it is sent by hand.
        Q_EMIT activated(index);
    });
}

SprachWahl* SprachAuswahl::wahl() const
{
    return m_wahl.data();
}

void SprachAuswahl::hidePopup()
{
    if (m_wahl)
        m_wahl->close();
    QComboBox::hidePopup();
}

#include "moc_SprachAuswahl.cpp"
