// Saving custom modes refreshes the settings mirror, which lives above the settings layer; so
// this one function is built with the core library.
#include "grund/EigenerModus.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/TastaturSpiegel.h"

#include <QSet>

void EigenerModus::speichern(const QList<EigenerModus>& modi)
{
    UserDefaults& s = Einstellung::speicher();
    const QList<EigenerModus> alt = alle(&s);
    QSet<QString> neueIds;
    for (const EigenerModus& m : bereinigt(modi, {}))
        neueIds.insert(m.id);
    schreiben(s, modi);
    for (const EigenerModus& m : alt) {
        if (!neueIds.contains(m.id)) {
            s.remove(Einstellung::styleAddon.name(m.id));
            s.remove(Einstellung::kbAddon.name(m.id));
        }
    }
    Einstellungen::tastaturSpiegelSchreiben();
}
