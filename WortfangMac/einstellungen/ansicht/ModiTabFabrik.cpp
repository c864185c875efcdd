#include "einstellungen/ansicht/ModiTabFabrik.h"

#include <QWidget>

QWidget* modiTabErzeugen(QWidget* eltern)
{
    // The modes tab comes with the modes subsystem; until then the tab stays empty.
    auto* tab = new QWidget(eltern);
    tab->setObjectName(QStringLiteral("ModiTab"));
    return tab;
}
