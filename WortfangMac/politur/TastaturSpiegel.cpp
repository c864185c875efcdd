/*
 * Works out what can be polished at the moment and stores the answers as plain settings.
 * spiegelEingabenAktuell collects the state of the three routes and a callback that judges style
 * sentences; the writing overload combines them with the stored settings and the modes. Since all
 * route state comes in through SpiegelEingaben, that overload can be run with any chosen inputs.
 * It migrates the mode ids first, then writes the general flags, the built-in modes, the custom
 * modes and last the plain copies.
 */
#include "politur/TastaturSpiegel.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/MacPolitur.h"

namespace Einstellungen {

SpiegelEingaben spiegelEingabenAktuell()
{
    SpiegelEingaben e;
    e.chatgptNutzbar = MacPolitur::bereit(MacPolitur::chatgpt);
    e.eigenerSchluessel = MacPolitur::bereit(MacPolitur::byoKey);
    e.geraeteModell = MacPolitur::bereit(MacPolitur::fmLokal);
    // An id that DictationMode does not know is judged as the message mode.
    e.formOderVoreinstellung = [](const QString& satz, const QString& sprache, const QString& modusId) {
        return LocalPolishService::modusGeeignet(satz, sprache,
                                                 DictationMode::aus(modusId).value_or(DictationMode::message));
    };
    return e;
}

void tastaturSpiegelSchreiben()
{
    tastaturSpiegelSchreiben(spiegelEingabenAktuell());
}

void tastaturSpiegelSchreiben(const SpiegelEingaben& e)
{
    // Must run before the modes are read, because the keys written below contain their ids.
    modusKennungenMigrieren();
    UserDefaults& s = Einstellung::speicher();
    const bool bereinigung = Einstellung::cleanupEnabled.lesen(s);
    const bool grossesModell = e.chatgptNutzbar || e.eigenerSchluessel;
    const QString sprache = spracheOderUnbestimmt(sprachCode());

    // The order decides: an empty sentence never counts, a large model takes any sentence, and the
    // device model only one the callback accepts. The callback may be unset, and calling an empty
    // std::function throws, so it is tested first.
    const auto satzTest = [&](const QString& satz, const QString& modusId) {
        if (satz.isEmpty())
            return false;
        if (grossesModell)
            return true;
        if (!e.geraeteModell)
            return false;
        return e.formOderVoreinstellung && e.formOderVoreinstellung(satz, sprache, modusId);
    };
    // With clean-up on and only the device model ready this is true while kbBigModel is false.
    Einstellung::cleanupActive.schreiben(s, bereinigung && (grossesModell || e.geraeteModell));
    Einstellung::kbBigModel.schreiben(s, grossesModell);
    Einstellung::kbCustomMode.schreiben(s, satzTest(customStyle(), QStringLiteral("message")));

    for (const DictationMode modus : DictationMode::alle()) {
        const bool moeglich = modus != DictationMode::custom && modus != DictationMode::raw;
        const QString satz = styleAddon(modus);
        s.set(Einstellung::kbAddon.name(modus.kennung()), bereinigung && moeglich && satzTest(satz, modus.kennung()));
    }

    const QList<EigenerModus> eigene = EigenerModus::alle(&s);
    for (const EigenerModus& m : eigene) {
        const QString satz = m.satz.trimmed();
        s.set(Einstellung::styleAddon.name(m.id), satz);
        const DictationMode grundlage = DictationMode::aus(m.grundlage).value_or(DictationMode::message);
        const bool moeglich = grundlage != DictationMode::custom && grundlage != DictationMode::raw;
        // The flag is stored under the custom mode's own id but judged with the id of its base
        // mode, which is what the callback can turn into a DictationMode.
        s.set(Einstellung::kbAddon.name(m.id), bereinigung && moeglich && satzTest(satz, grundlage.kennung()));
    }

    const QString aktiv = Einstellung::eigenerModusAktiv.lesen(s);
    if (!aktiv.isEmpty()) {
        const QString globalerModus = diktatModus();
        const auto treffer =
            std::find_if(eigene.cbegin(), eigene.cend(), [&](const EigenerModus& m) { return m.id == aktiv; });
        // The active custom mode is cleared when it no longer exists or when the global mode has
        // moved away from its base; otherwise it would stay selected under a mode it does not
        // belong to.
        if (treffer == eigene.cend() || treffer->grundlage != globalerModus)
            Einstellung::eigenerModusAktiv.schreiben(s, QString());
    }

    Einstellung::kbZusatztastenAktiv.schreiben(s, Einstellung::zusatztastenAktiv.lesen(s));
    Einstellung::kbAutoSend.schreiben(s, Einstellung::autoSendAktiv.lesen(s));
    Einstellung::funkAktiviert.schreiben(s, false);
}

} // namespace Einstellungen
