/*
 * Builds the error values and user texts for a speech model that is missing or could not be
 * fetched. The factories keep the reason in `modellGrund` beside the finished sentence, so the
 * later functions can form another sentence from it without parsing text. `modellFehlt` separates
 * the missing model, whose text stays as it is, from the failed download that offers ways on.
 */
#include "audio/ErkennerFehler.h"

#include "grund/Format.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ErkennerFehler", text);
}

} // namespace

ErkennerFehler ErkennerFehler::ohneModell(const QString& grund)
{
    if (grund.isEmpty())
        return ErkennerFehler{std::nullopt, QStringLiteral("Sprachmodell noch nicht geladen"), true, {}};
    // Not "not loaded yet": the user learns that fetching it failed, and why.
    return ErkennerFehler{std::nullopt, formatiert(tr("Download des Sprachmodells fehlgeschlagen: %1$@"), {grund}),
                          true, grund};
}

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

ErkennerFehler ErkennerFehler::mitHinterlegtemSchluessel() const
{
    // Own cases, a missing model and failures without a stored reason come back unchanged.
    if (!bietetCloudAn())
        return *this;
    ErkennerFehler f = *this;
    f.plattformText = formatiert(tr("Sprachmodell nicht geladen — %1$@. Weiter unter Einstellungen → Erkennung: "
                                    "erneut versuchen, eine Modelldatei wählen oder für den hinterlegten Schlüssel "
                                    "die Cloud-Erkennung wählen."),
                                 {modellGrund});
    return f;
}

QString ErkennerFehler::kurztext() const
{
    // With `modellFehlt` set, the description names no ways on, so it already fits a status line.
    if (modellGrund.isEmpty() || modellFehlt)
        return beschreibung();
    return formatiert(tr("Sprachmodell nicht geladen — %1$@"), {modellGrund});
}
