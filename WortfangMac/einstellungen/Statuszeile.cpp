#include "einstellungen/Statuszeile.h"

#include "audio/AppleModellStatus.h"
#include "audio/WhisperMac.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "politur/CleanupService.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Statuszeile", text);
}

// The interface speaks German; its locale gives the marks.
std::pair<QString, QString> anfuehrungBestimmen()
{
    const QString probe = QStringLiteral("x");
    const QString umschlossen = QLocale(QStringLiteral("de_DE")).quoteString(probe);
    const qsizetype stelle = umschlossen.indexOf(probe);
    if (stelle <= 0 || stelle + 1 >= umschlossen.size())
        return {QStringLiteral("„"), QStringLiteral("“")};
    return {umschlossen.left(stelle), umschlossen.mid(stelle + 1)};
}

} // namespace

const std::pair<QString, QString>& Statuszeile::uiAnfuehrung()
{
    static const std::pair<QString, QString> zeichen = anfuehrungBestimmen();
    return zeichen;
}

QString Statuszeile::angefuehrt(const QString& text)
{
    return uiAnfuehrung().first + text + uiAnfuehrung().second;
}

std::optional<QString> Statuszeile::motorBereitschaft(MacMotor motor)
{
    switch (motor.fall()) {
    case MacMotor::appleLokal: {
        const AppleModellStatus::Zustand z = AppleModellStatus::shared().zustand();
        switch (z.art) {
        case AppleModellStatus::Zustand::Art::unbekannt:
            return AppleModellStatus::pruefText();
        case AppleModellStatus::Zustand::Art::bereit:
            return std::nullopt;
        case AppleModellStatus::Zustand::Art::fehler:
            return tr("Sprachmodell nicht bereit — Wortfang versucht es beim ersten Diktat erneut.");
        case AppleModellStatus::Zustand::Art::laedt:
            return z.text;
        }
        return std::nullopt;
    }
    case MacMotor::whisperLokal: {
        const WhisperMac& w = WhisperMac::shared();
        const QString variante = w.gewaehlteVariante();
        const QString vorbereitet = tr("Modell wird vorbereitet (nach Start oder Update ~2–3 Minuten)");
        if (w.downloadFortschritt().contains(variante)) {
            const qint64 prozent = qint64(std::trunc(w.downloadFortschritt().value(variante) * 100));
            return formatiert(tr("Modell wird geladen (%1$@)"), {QLocale().toString(prozent) + QStringLiteral(" %")});
        }
        if (w.ladendeVariante() == variante && !w.istBereit() && !w.lastLoadError())
            return vorbereitet;
        if (!w.vorhandeneVarianten().contains(variante))
            return tr("Modell nicht geladen (Tab „Erkennung“)");
        if (w.istBereit())
            return std::nullopt;
        if (w.lastLoadError() || w.letzterFehlschlag())
            return tr("Modell konnte nicht geladen werden (Tab „Erkennung“)");
        return vorbereitet;
    }
    case MacMotor::cloud:
        if (!Einstellungen::openAISchluessel().value_or(QString()).isEmpty())
            return std::nullopt;
        if (CleanupService::aktuellerSchluessel().isEmpty())
            return tr("kein Schlüssel (Tab „Erkennung“)");
        return tr("Schlüssel bedient nur die Politur (Tab „Erkennung“)");
    }
    return std::nullopt;
}
