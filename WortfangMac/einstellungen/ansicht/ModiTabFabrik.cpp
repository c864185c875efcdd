/*
 * Makes the modes tab under the given parent and names it.
 */
#include "einstellungen/ansicht/ModiTabFabrik.h"

#include "modi/ansicht/ModiTab.h"

QWidget* modiTabErzeugen(QWidget* eltern)
{
    auto* tab = new ModiTab(eltern);
    tab->setObjectName(QStringLiteral("ModiTab"));
    return tab;
}
