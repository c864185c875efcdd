#include "grund/Werksvorgaben.h"

#include "grund/DiagnoseLog.h"
#include "grund/Pfade.h"
#include "grund/UserDefaults.h"

#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<bool> istBestand{false};

// Older versions treated a missing transcript switch as on, until the old defaults were written.
bool mitschriftSchalterAn(const UserDefaults& s, const QString& schluessel)
{
    const auto wert = s.switchValue(schluessel);
    if (wert)
        return !*wert;
    return !s.boolean(QStringLiteral("werksvorgabenGesichert"));
}

} // namespace

namespace Werksvorgaben {

QString verlaufURL()
{
    return Pfade::datenOrdner() + QStringLiteral("/verlauf.json");
}

bool istBestandsinstallation(const UserDefaults& speicher, const QString& verlaufDatei)
{
    if (QFileInfo::exists(verlaufDatei))
        return true;
    for (const char* schluessel : {"macMotor", "macMikrofonUID", "onboardingErledigt"}) {
        if (speicher.contains(QString::fromLatin1(schluessel)))
            return true;
    }
    return false;
}

bool anwenden(UserDefaults& s, const QString& verlaufDatei)
{
    const bool vorhanden = istBestandsinstallation(s, verlaufDatei);
    istBestand = vorhanden;

    const QString browserFlag = QStringLiteral("modusAutomatikGesichert");
    if (!s.boolean(browserFlag)) {
        if (vorhanden && !s.contains(QStringLiteral("modusAutomatikBrowser")) &&
            mitschriftSchalterAn(s, QStringLiteral("mitschriftAus")) &&
            mitschriftSchalterAn(s, QStringLiteral("mitschriftHerkunftAus"))) {
            s.set(QStringLiteral("modusAutomatikBrowser"), true);
            DiagnoseLog::schreiben(QStringLiteral(
                "Werksvorgaben: Bestandsinstallation, Browser-Tab-Erkennung eingeschaltet (modusAutomatikBrowser)"));
        }
        s.set(browserFlag, true);
    }

    const QString alteFlag = QStringLiteral("werksvorgabenGesichert");
    if (!s.boolean(alteFlag)) {
        if (vorhanden) {
            QStringList geschrieben;
            for (const char* schluessel : {"mitschriftAus", "mitschriftHerkunftAus"}) {
                const QString k = QString::fromLatin1(schluessel);
                if (!s.contains(k)) {
                    s.set(k, false);
                    geschrieben.append(k);
                }
            }
            if (!s.string(QStringLiteral("dictation_mode"))) {
                s.set(QStringLiteral("dictation_mode"), QStringLiteral("ai_prompt"));
                geschrieben.append(QStringLiteral("dictation_mode"));
            }
            DiagnoseLog::schreiben(QStringLiteral("Werksvorgaben: Bestandsinstallation, alte Vorgaben gesichert — ") +
                                   (geschrieben.isEmpty() ? QStringLiteral("nichts zu schreiben")
                                                          : geschrieben.join(QStringLiteral(", "))));
        }
        s.set(alteFlag, true);
    }
    return vorhanden;
}

bool bestand()
{
    return istBestand;
}

} // namespace Werksvorgaben
