/*
 * Words the state of the dictation shortcut for the log, the notification and the tray. melden
 * writes one log line per call and only then decides on a notification; statusText draws its short
 * form from the same Lage and likewise puts belegt before nichtHaltbar. wechselText stands apart:
 * it takes the shortcuts that a new keyboard layout left without effect.
 */
#include "kurzbefehle/KuerzelMeldung.h"

#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "overlay/Mitteilungen.h"

namespace KuerzelMeldung {

QString text(const QString& beschreibung, const std::optional<QString>& fensterverwalter)
{
    // An X11 grab does not tell who holds the key; the window manager is the usual holder of
    // Alt+Space (its window menu), a launcher such as KRunner the next.
    if (fensterverwalter)
        return formatiert(QStringLiteral("%1$@ ist schon belegt — vermutlich vom Fensterverwalter (%2$@). Wähle in "
                                         "den Einstellungen unter „Diktat“ ein anderes Kürzel."),
                          {beschreibung, *fensterverwalter});
    return formatiert(QStringLiteral("%1$@ ist schon belegt, z. B. vom Fensterverwalter oder von KRunner. Wähle in den "
                                     "Einstellungen unter „Diktat“ ein anderes Kürzel."),
                      {beschreibung});
}

QString nichtHaltbarText(const QString& beschreibung)
{
    return formatiert(QStringLiteral("%1$@ lässt sich nicht als Kürzel belegen. Wähle in den Einstellungen unter "
                                     "„Diktat“ ein anderes Kürzel."),
                      {beschreibung});
}

// Each pair becomes the keys followed by the action in quotes, for instance Alt+Space („Diktat
// starten/stoppen“), joined by commas. The list needs at least one pair, otherwise the sentence
// names nothing.
QString wechselText(const QList<std::pair<QString, QKeyCombination>>& wirkungslos)
{
    QStringList teile;
    for (const auto& [name, kuerzel] : wirkungslos)
        teile.append(formatiert(QStringLiteral("%1$@ („%2$@“)"),
                                {Kurzbefehle::beschreibung(kuerzel), Kurzbefehle::aktionsName(name)}));
    return formatiert(QStringLiteral("Mit dieser Tastaturbelegung wirkungslos: %1$@. Wähle dafür in den "
                                     "Einstellungen unter „Diktat“ ein anderes Kürzel."),
                      {teile.join(QStringLiteral(", "))});
}

// gegriffen is not consulted here; the two failure flags alone decide, so they must be kept up to
// date by whoever fills the Lage.
std::optional<QString> statusText(const Lage& lage)
{
    if (!lage.kuerzel)
        return std::nullopt;
    const QString beschreibung = Kurzbefehle::beschreibung(*lage.kuerzel);
    if (lage.belegt)
        return formatiert(QStringLiteral("%1$@ belegt — anderes Kürzel wählen"), {beschreibung});
    if (lage.nichtHaltbar)
        return formatiert(QStringLiteral("%1$@ nicht belegbar — anderes Kürzel wählen"), {beschreibung});
    return std::nullopt;
}

void melden(const Lage& lage, Mitteilungen* mitteilungen)
{
    const QString zeit = QStringLiteral(" (") + QString::number(lage.msSeitStart) + QStringLiteral(" ms nach Start)");
    if (!lage.kuerzel) {
        DiagnoseLog::schreiben(QStringLiteral("Start: kein Diktat-Kürzel gesetzt") + zeit);
        return;
    }
    const QString beschreibung = Kurzbefehle::beschreibung(*lage.kuerzel);
    // A held shortcut ends here, before the failure flags are read, so it never leads to a
    // notification.
    if (lage.gegriffen) {
        DiagnoseLog::schreiben(QStringLiteral("Start: Diktat-Kürzel ") + beschreibung + QStringLiteral(" bereit") +
                               zeit);
        return;
    }
    // "nicht gegriffen" covers both a combination that cannot be held and a Lage with neither flag
    // set.
    DiagnoseLog::schreiben(QStringLiteral("Start: Diktat-Kürzel ") + beschreibung +
                           (lage.belegt ? QStringLiteral(" belegt") : QStringLiteral(" nicht gegriffen")) + zeit);
    // The log line is already written, so a null pointer costs only the notification.
    if (!mitteilungen)
        return;
    // With neither flag set nothing is shown, as there would be no cause to name.
    if (lage.belegt)
        mitteilungen->zeigen(Mitteilungen::Mitteilung{text(beschreibung, lage.fensterverwalter), true, {}, {}});
    else if (lage.nichtHaltbar)
        mitteilungen->zeigen(Mitteilungen::Mitteilung{nichtHaltbarText(beschreibung), true, {}, {}});
}

} // namespace KuerzelMeldung
