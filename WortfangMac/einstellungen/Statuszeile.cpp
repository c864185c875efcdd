/*
 * Decides whether the chosen speech engine can dictate and words the reason when it cannot.
 * `motorBereitschaft` collects a `Motorlage` snapshot and hands it to the overload that judges it,
 * so that overload depends on its arguments alone. It branches by engine to `apple`, `whisper` or
 * the key checks of the cloud. In these chains the first matching condition wins, so their order
 * is part of the result. An empty optional means ready.
 */
#include "einstellungen/Statuszeile.h"

#include "audio/WhisperMac.h"
#include "grund/Format.h"
#include "textregeln/Anzeigesprache.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Statuszeile", text);
}

using Bereitschaft = Statuszeile::Bereitschaft;
using Stand = Statuszeile::Stand;

std::optional<Bereitschaft> laeuft(const QString& text)
{
    return Bereitschaft{Stand::laeuft, text};
}

std::optional<Bereitschaft> problem(const QString& text)
{
    return Bereitschaft{Stand::problem, text};
}

std::optional<Bereitschaft> apple(const AppleModellStatus::Zustand& z)
{
    // A state not yet known counts as in progress, not as a problem, because the check has still
    // to answer.
    switch (z.art) {
    case AppleModellStatus::Zustand::Art::unbekannt:
        return laeuft(AppleModellStatus::pruefText());
    case AppleModellStatus::Zustand::Art::bereit:
        return std::nullopt;
    case AppleModellStatus::Zustand::Art::fehler:
        // The reason, when the check knows it, says more than a promise to try again.
        if (!z.text.isEmpty())
            return problem(z.text);
        return problem(tr("Sprachmodell nicht bereit — Wortfang versucht es beim ersten Diktat erneut."));
    case AppleModellStatus::Zustand::Art::laedt:
        return laeuft(z.text);
    }
    return std::nullopt;
}

std::optional<Bereitschaft> whisper(const WhisperLage& w)
{
    const QString& variante = w.gewaehlteVariante;
    const QString vorbereitet = tr("Modell wird vorbereitet (nach Start oder Update ~2–3 Minuten)");
    // A running download outranks the tests below; otherwise a variant still being fetched would
    // be reported as not loaded.
    if (w.downloadFortschritt.contains(variante)) {
        // Cut off, not rounded: 0.999 gives 99 %, and 100 % appears only once the fraction reaches
        // 1.
        const qint64 prozent = qint64(std::trunc(w.downloadFortschritt.value(variante) * 100));
        return laeuft(formatiert(tr("Modell wird geladen (%1$@)"),
                                 {Anzeigesprache::gebiet().toString(prozent) + QStringLiteral(" %")}));
    }
    // Tested before the file list, so a load under way is shown as preparation. A load error skips
    // this and ends in one of the problem texts below.
    if (w.ladendeVariante == variante && !w.bereit && !w.ladefehler)
        return laeuft(vorbereitet);
    // Comes before `bereit`: when the chosen variant is not among those present, readiness does
    // not count.
    if (!w.vorhandeneVarianten.contains(variante))
        return problem(tr("Modell nicht geladen (Tab „Erkennung“)"));
    if (w.bereit)
        return std::nullopt;
    if (w.ladefehler || w.fehlschlag)
        return problem(tr("Modell konnte nicht geladen werden (Tab „Erkennung“)"));
    // The file is there, nothing failed and nothing is ready yet: a load is still to come.
    return laeuft(vorbereitet);
}

} // namespace

QString Statuszeile::bezeichnung(Stand stand)
{
    switch (stand) {
    case Stand::gut:
        return tr("Erledigt");
    case Stand::laeuft:
        return tr("Läuft");
    case Stand::problem:
        return tr("Problem");
    case Stand::offen:
        return tr("Offen");
    }
    return QString();
}

Statuszeile::Motorlage Statuszeile::Motorlage::mit(const Schluessellage& schluessel)
{
    // Three members are given; the fourth, `cloudUnerreichbar`, takes its default initialiser and
    // is thereby read anew from the shared record at each call.
    return {AppleModellStatus::shared().zustand(), WhisperLage::von(WhisperMac::shared()), schluessel};
}

Statuszeile::Motorlage Statuszeile::Motorlage::aktuell()
{
    return mit(Schluessellage::lesen());
}

std::optional<Bereitschaft> Statuszeile::motorBereitschaft(MacMotor motor)
{
    // Only the cloud engine depends on the keys; the others never wait on the secret store.
    if (motor == MacMotor::cloud)
        return motorBereitschaft(motor, Motorlage::aktuell());
    return motorBereitschaft(motor, Motorlage::mit({}));
}

std::optional<Bereitschaft> Statuszeile::motorBereitschaft(MacMotor motor, const Motorlage& lage)
{
    switch (motor.fall()) {
    case MacMotor::appleLokal:
        return apple(lage.apple);
    case MacMotor::whisperLokal:
        return whisper(lage.whisper);
    case MacMotor::cloud:
        // A readable recognition key settles it, even if the other account is locked; then only
        // the last request's outcome counts.
        if (lage.schluessel.erkennung)
            return lage.cloudUnerreichbar ? problem(tr("zuletzt nicht erreichbar (Netz prüfen)")) : std::nullopt;
        // Before the polish test: with `politur` true and `gesperrt` true, a recognition key may
        // exist unread, so saying that the key serves only the polish would claim too much.
        if (lage.schluessel.gesperrt)
            return problem(tr("Schlüsselbund gesperrt"));
        if (!lage.schluessel.politur)
            return problem(tr("kein Schlüssel (Tab „Erkennung“)"));
        return problem(tr("Schlüssel bedient nur die Politur (Tab „Erkennung“)"));
    }
    return std::nullopt;
}

QString Statuszeile::schluesselText()
{
    return schluesselText(Schluessellage::lesen());
}

QString Statuszeile::schluesselText(const Schluessellage& lage)
{
    if (lage.erkennung && lage.politur)
        return tr("Schlüssel hinterlegt — bedient Erkennung und Politur.");
    if (lage.erkennung)
        return tr("Schlüssel hinterlegt — bedient die Erkennung, nicht die Politur.");
    if (lage.politur)
        return tr("Schlüssel hinterlegt — bedient die Politur, nicht die Cloud-Erkennung.");
    // Matters only when neither job has a readable key; a key that was read is reported even if
    // the other account is locked.
    if (lage.gesperrt)
        return tr("Schlüsselbund gesperrt — ob ein Schlüssel hinterlegt ist, lässt sich nicht lesen.");
    return tr("Kein Schlüssel hinterlegt.");
}

const std::pair<QString, QString>& Statuszeile::uiAnfuehrung()
{
    return Anzeigesprache::anfuehrung();
}

QString Statuszeile::angefuehrt(const QString& text)
{
    return Anzeigesprache::angefuehrt(text);
}
