// The finish's fallback messages and their log lines: why the chosen engine could not give the
// text, what stood in for it, and the hint of a rescued recording.
#include "diktat/MacDiktatController.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Keychain.h"
#include "politur/CleanupService.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>

std::optional<QString> MacDiktatController::ohneCloudSchluessel()
{
    if (const std::optional<QString> schluessel = Einstellungen::openAISchluessel();
        schluessel && !schluessel->isEmpty())
        return std::nullopt;
    if (!CleanupService::aktuellerSchluessel().isEmpty())
        return tr("Der hinterlegte Schlüssel bedient nur die Politur, nicht die Cloud-Erkennung");
    // A locked keyring hides the key: it is not missing.
    const Keychain::Abfrage gespeichert = Keychain::abfragen(Keychain::cloudKonto());
    if (gespeichert.unbekannt())
        return tr("Schlüsselbund gesperrt — der API-Schlüssel lässt sich nicht lesen");
    // A key is stored, but of no form a recognition service takes: it is not missing.
    if (!gespeichert.wert.value_or(QString()).trimmed().isEmpty())
        return tr("Der hinterlegte API-Schlüssel passt zu keinem Erkennungsdienst (OpenAI: „sk-…“, ElevenLabs: "
                  "„sk_…“)");
    return tr("Cloud-Erkennung ist an, aber der API-Schlüssel fehlt");
}

QString MacDiktatController::rueckfallMeldung(const QString& grund, bool mitLauf) const
{
    if (mitLauf)
        return formatiert(tr("%1$@ — Geräte-Erkennung verwendet."), {grund});
    // The on-device recogniser did not run in this dictation: it gave nothing to fall back on.
    return formatiert(tr("%1$@ — die Geräte-Erkennung konnte nicht einspringen (%2$@)."),
                      {grund, m_ohneLiveTextGrund.value_or(tr("nicht gestartet"))});
}

void MacDiktatController::motorRueckfallProtokollieren(const QString& meldung, bool mitLauf, const QString& transkript)
{
    QString ersatz;
    if (!mitLauf)
        ersatz = QStringLiteral("ohne Lauf (") + m_ohneLiveTextGrund.value_or(QStringLiteral("nicht gestartet")) + u')';
    else if (const qsizetype zeichen = Grapheme::anzahl(Zeichenklassen::ohneRand(transkript).toString()); zeichen == 0)
        ersatz = QStringLiteral("kein Text");
    else
        ersatz = QString::number(zeichen) + QStringLiteral(" Zeichen");
    DiagnoseLog::schreiben(QStringLiteral("Motor-Rückfall von ") + m_laufenderMotor.label() + QStringLiteral(": ") +
                           meldung + QStringLiteral(" · Geräte-Erkennung: ") + ersatz);
}

QString MacDiktatController::gesichertHinweis(const QString& kopf, const std::optional<QString>& grund,
                                              const QString& datei)
{
    if (!grund && kopf.isEmpty())
        return formatiert(tr("Die Aufnahme ist als „%1$@“ gesichert."), {datei});
    if (!grund)
        return formatiert(tr("%1$@ — die Aufnahme ist als „%2$@“ gesichert."), {kopf, datei});
    QString satz = *grund;
    if (!satz.endsWith(u'.'))
        satz += u'.';
    if (kopf.isEmpty())
        return formatiert(tr("%1$@ Die Aufnahme ist als „%2$@“ gesichert."), {satz, datei});
    return formatiert(tr("%1$@ — %2$@ Die Aufnahme ist als „%3$@“ gesichert."), {kopf, satz, datei});
}
