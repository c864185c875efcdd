#include "audio/ErkennerFehler.h"

#include "grund/Format.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ErkennerFehler", text);
}

} // namespace

ErkennerFehler ErkennerFehler::modellNichtGeladen(const QString& grund)
{
    ErkennerFehler f;
    f.modellGrund = grund;
    f.plattformText = formatiert(tr("Sprachmodell nicht geladen — %1$@. Weiter unter Einstellungen → Erkennung: "
                                    "erneut versuchen, eine Modelldatei wählen oder die Cloud-Erkennung mit eigenem "
                                    "Schlüssel."),
                                 {grund});
    return f;
}

QString ErkennerFehler::kurztext() const
{
    if (modellGrund.isEmpty())
        return beschreibung();
    return formatiert(tr("Sprachmodell nicht geladen — %1$@"), {modellGrund});
}
