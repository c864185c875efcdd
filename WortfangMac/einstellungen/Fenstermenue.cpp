/*
 * Holds one guarded pointer per menu entry and the flag for the missing tray host, and emits
 * `geaendert` when a setter really changes one of them.
 */
#include "einstellungen/Fenstermenue.h"

#include <QAction>
#include <QCoreApplication>

Fenstermenue::Fenstermenue(QObject* parent)
    : QObject(parent)
{}

Fenstermenue::~Fenstermenue() = default;

Fenstermenue& Fenstermenue::shared()
{
    // The first call must come after the QCoreApplication exists, which then owns the object.
    static Fenstermenue* menue = new Fenstermenue(QCoreApplication::instance());
    return *menue;
}

QAction* Fenstermenue::aktion(Eintrag eintrag) const
{
    return m_aktionen.at(std::size_t(eintrag)).data();
}

void Fenstermenue::setAktion(Eintrag eintrag, QAction* aktion)
{
    // Turns null by itself when the action is destroyed, without a `geaendert`.
    QPointer<QAction>& platz = m_aktionen.at(std::size_t(eintrag));
    if (platz == aktion)
        return;
    platz = aktion;
    Q_EMIT geaendert();
}

void Fenstermenue::setOhneInfobereich(bool ohne)
{
    if (m_ohneInfobereich == ohne)
        return;
    m_ohneInfobereich = ohne;
    Q_EMIT geaendert();
}

bool Fenstermenue::ausloesen(Eintrag eintrag) const
{
    QAction* a = aktion(eintrag);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

#include "moc_Fenstermenue.cpp"
