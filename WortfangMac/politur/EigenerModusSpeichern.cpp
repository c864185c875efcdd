// Saving custom modes refreshes the settings mirror, which lives above the settings layer: this
// function lives beside the mirror, not with the modes' record in grund/.
#include "politur/EigenerModusSpeichern.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/TastaturSpiegel.h"

#include <QSet>

namespace EigeneModi {

void speichern(const QList<EigenerModus>& modi)
{
    UserDefaults& s = Einstellung::speicher();
    const QList<EigenerModus> alt = EigenerModus::alle(&s);
    QSet<QString> neueIds;
    for (const EigenerModus& m : EigenerModus::bereinigt(modi, {}))
        neueIds.insert(m.id);
    EigenerModus::schreiben(s, modi);
    for (const EigenerModus& m : alt) {
        if (!neueIds.contains(m.id)) {
            s.remove(Einstellung::styleAddon.name(m.id));
            s.remove(Einstellung::kbAddon.name(m.id));
        }
    }
    Einstellungen::tastaturSpiegelSchreiben();
}

} // namespace EigeneModi
