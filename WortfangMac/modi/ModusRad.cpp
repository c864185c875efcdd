/*
 * Builds the list of selectable modes and applies a choice or a step to the next mode. The central
 * question in both waehlen() and weiter() is whether the controller reports an effective run mode:
 * if so, the running dictation gets the new mode, otherwise the global settings do. Those settings
 * are two values, the mode and the active custom mode, written together through globalSetzen().
 * Lists are put together from the stored names and custom modes at each call, with a Politurlage
 * deciding which custom modes are dimmed.
 */
#include "modi/ModusRad.h"

#include "diktat/MacDiktatController.h"
#include "grund/DictationMode.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/MacPolitur.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>

namespace ModusRad {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ModusRad", text);
}

QString ohneRand(const QString& text)
{
    return Zeichenklassen::ohneRand(text).toString();
}

UserDefaults& speicher()
{
    return Einstellung::speicher();
}

// The two values belong together: an empty second argument means no custom mode is active. Writing
// the mode alone would leave an earlier custom mode active beside a mode it may not be based on.
void globalSetzen(const QString& modus, const QString& eigener)
{
    Einstellung::dictationMode.schreiben(speicher(), modus);
    Einstellung::eigenerModusAktiv.schreiben(speicher(), eigener);
}

// The user's name of a built-in mode, else its default name.
QString werksName(const QString& kennung)
{
    return DictationMode::name(kennung, &speicher()).value_or(DictationMode::lokalisierterName(kennung));
}

// The style sentence of a custom mode takes effect with the route as it stands.
bool stilWirkt(const EigenerModus& modus, const Politurlage& lage)
{
    // No sentence means nothing can fail to take effect, so the result is true and the spoke stays
    // undimmed. Otherwise a usable cloud route settles it, and only the local route needs a look
    // at the sentence, the language and the base mode.
    const QString satz = ohneRand(modus.satz);
    if (satz.isEmpty() || lage.wolkeNutzbar)
        return true;
    if (!lage.lokalVerfuegbar)
        return false;
    const QString sprache = Einstellungen::spracheOderUnbestimmt(Einstellung::languageCode.lesen(speicher()));
    return LocalPolishService::modusGeeignet(satz, sprache,
                                             DictationMode::aus(modus.grundlage).value_or(DictationMode::message));
}

QList<Speiche> grundSpeichenAus(const QList<EigenerModus>& eigene, const Politurlage& lage)
{
    QList<Speiche> liste;
    for (const DictationMode modus :
         {DictationMode::message, DictationMode::email, DictationMode::note, DictationMode::aiPrompt}) {
        const QString kennung = DictationMode(modus).kennung();
        QString name = DictationMode::name(kennung, &speicher()).value_or(QString());
        // An empty stored name is treated like none. The prompt mode then gets a short label
        // instead of its default name.
        if (name.isEmpty())
            name = modus == DictationMode::aiPrompt ? tr("Prompt") : DictationMode::lokalisierterName(kennung);
        liste.append({kennung, name, false, QString()});
    }
    for (const EigenerModus& modus : eigene) {
        // A custom mode whose name is blank after trimming gets no spoke, as there would be
        // nothing to show.
        const QString name = ohneRand(modus.name);
        if (name.isEmpty())
            continue;
        const bool wirkt = stilWirkt(modus, lage);
        QString hinweis;
        // Two different reasons need two texts: the local model is ready but does nothing with
        // this sentence, or the chosen route is not ready at all.
        if (!wirkt)
            hinweis = lage.lokalVerfuegbar
                          ? tr("Lokales Sprachmodell setzt von diesem Satz nichts um — mit ChatGPT oder eigenem "
                               "Schlüssel wirkt er.")
                          : wegFehltText();
        liste.append({modus.id, name.toUpper(), !wirkt, hinweis});
    }
    return liste;
}

// A custom mode the run mode now replaces gives way when it refines exactly the mode chosen.
void freigeben(const QString& neueKennung, const MacDiktatController& controller)
{
    if (!controller.wirksamerLaufModus())
        return;
    const std::optional<EigenerModus> aktiver = EigenerModus::aktiver(&speicher());
    if (!aktiver)
        return;
    // Example: a custom mode based on "email" is active and the global mode is "email". Picking
    // "email" for the running dictation switches the custom mode off globally, too; picking "note"
    // leaves it active for later dictations.
    if (aktiver->grundlage == Einstellungen::diktatModus() && aktiver->grundlage == neueKennung)
        globalSetzen(neueKennung, QString());
}

MacDiktatController::LaufModus manuell(DictationMode modus)
{
    return MacDiktatController::LaufModus(modus, ModusWahl::Quelle::manuell, true);
}

} // namespace

// Only the flag that belongs to the chosen route can become true; the other keeps its default of
// false. A ready local model therefore does not show up while a cloud route is chosen.
Politurlage Politurlage::aktuell()
{
    Politurlage lage;
    const MacPolitur weg = MacPolitur::aktuell();
    const bool bereit = MacPolitur::bereit(weg);
    if (weg == MacPolitur::fmLokal)
        lage.lokalVerfuegbar = bereit;
    else
        lage.wolkeNutzbar = bereit;
    return lage;
}

QList<Speiche> grundSpeichen()
{
    return grundSpeichen(Politurlage::aktuell());
}

QList<Speiche> grundSpeichen(const Politurlage& lage)
{
    return grundSpeichenAus(EigenerModus::alle(&speicher()), lage);
}

QList<Speiche> speichen()
{
    return speichen(Politurlage::aktuell());
}

QList<Speiche> speichen(const Politurlage& lage)
{
    // The custom modes are read once and serve both for building the spokes and for refreshing
    // their names, so the two steps cannot disagree.
    const QList<EigenerModus> eigene = EigenerModus::alle(&speicher());
    QList<Speiche> liste;
    // The refresh replaces the short forms: a custom mode "Brief" leaves grundSpeichenAus() as
    // "BRIEF" and is listed here as "Brief", and the short prompt label gives way to the mode's
    // full name. Dimming and hint are carried over.
    for (const Speiche& s : grundSpeichenAus(eigene, lage))
        liste.append(speicheAktualisieren(s, eigene));
    const QString roh = DictationMode(DictationMode::raw).kennung();
    liste.append({roh, werksName(roh), false, QString()});
    return liste;
}

Speiche speicheAktualisieren(const Speiche& speiche, const QList<EigenerModus>& eigene)
{
    QString neu;
    bool eigener = false;
    for (const EigenerModus& m : eigene) {
        // The flag is needed besides the name: a custom mode found with a blank name must keep its
        // old label and not be looked up as a built-in mode.
        if (m.id == speiche.kennung) {
            neu = ohneRand(m.name);
            eigener = true;
            break;
        }
    }
    if (!eigener)
        neu = werksName(speiche.kennung);
    Speiche ergebnis = speiche;
    if (!neu.isEmpty())
        ergebnis.name = neu;
    return ergebnis;
}

bool waehlen(const QString& kennung, MacDiktatController& controller)
{
    // Custom ids are tried before the built-in ones, and a match ends the search in either case.
    for (const EigenerModus& m : EigenerModus::alle(&speicher())) {
        if (m.id != kennung)
            continue;
        // Written before the run mode is looked at, because the running dictation receives only
        // the base mode. The link to the custom mode exists solely in the global settings. If the
        // stored base is unknown, the running dictation is left alone and the result is true.
        globalSetzen(m.grundlage, m.id);
        const std::optional<DictationMode> grund = DictationMode::aus(m.grundlage);
        if (controller.wirksamerLaufModus() && grund) {
            controller.setLaufModus(manuell(*grund));
            return false;
        }
        return true;
    }
    // An id that is neither a custom nor a built-in mode changes nothing and still returns true.
    const std::optional<DictationMode> modus = DictationMode::aus(kennung);
    if (!modus)
        return true;
    // Runs before the run mode is replaced; without an effective run mode it does nothing, and the
    // global write below clears the custom mode anyway.
    freigeben(modus->kennung(), controller);
    if (controller.wirksamerLaufModus()) {
        controller.setLaufModus(manuell(*modus));
        return false;
    }
    globalSetzen(modus->kennung(), QString());
    return true;
}

bool waehlen(const QString& kennung)
{
    return waehlen(kennung, MacDiktatController::shared());
}

Wechsel weiter(MacDiktatController& controller)
{
    if (controller.wirksamerLaufModus()) {
        // Relies on laufModus() holding a value whenever wirksamerLaufModus() does, since it is
        // dereferenced without a check of its own.
        const QString neu = nachfolger(controller.laufModus()->kennung);
        if (const std::optional<DictationMode> modus = DictationMode::aus(neu)) {
            freigeben(neu, controller);
            // Asked again because freigeben() may have written settings in between. The name
            // returned comes from the run mode the controller then holds, or from the new mode if
            // it holds none.
            if (controller.wirksamerLaufModus())
                controller.setLaufModus(manuell(*modus));
            const std::optional<MacDiktatController::LaufModus>& lauf = controller.laufModus();
            return {lauf ? lauf->anzeigeName() : werksName(neu), false};
        }
    }
    // An unknown stored mode counts as "message", so the step leads to "email". A stored "raw" is
    // known but lies outside the cycle, so it leads to "message".
    const QString aktuell =
        DictationMode::kennungVon(Einstellung::dictationMode.lesen(speicher())).value_or(QStringLiteral("message"));
    const QString neu = nachfolger(aktuell);
    // Stepping on globally also ends an active custom mode, even one based on the mode reached.
    globalSetzen(neu, QString());
    return {werksName(neu), true};
}

Wechsel weiter()
{
    return weiter(MacDiktatController::shared());
}

QString nachfolger(const QString& kennung)
{
    static const QStringList kreis{QStringLiteral("message"), QStringLiteral("email"), QStringLiteral("note"),
                                   QStringLiteral("ai_prompt")};
    // The remainder closes the circle: "ai_prompt" has index 3, and (3 + 1) % 4 is 0, which is
    // "message". An id not in the list gives -1 and is caught before the sum, starting at the
    // first entry.
    const qsizetype i = kreis.indexOf(kennung);
    return i < 0 ? kreis.first() : kreis.at((i + 1) % kreis.size());
}

QString wegFehltText()
{
    return tr("Dein Satz wirkt, sobald der gewählte Politur-Weg bereitsteht — ChatGPT, eigener Schlüssel oder "
              "Lokales Sprachmodell.");
}

QString modusMeldung(const QString& name, bool automatikErwaehnen)
{
    return formatiert(automatikErwaehnen ? tr("Standard: %1$@") : tr("Modus: %1$@"), {name});
}

} // namespace ModusRad
