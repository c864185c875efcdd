#include "politur/TastaturSpiegel.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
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
    modusKennungenMigrieren();
    UserDefaults& s = UserDefaults::standard();
    const bool bereinigung = s.switchValue(QStringLiteral("cleanupEnabled")).value_or(true);
    const bool grossesModell = e.chatgptNutzbar || e.eigenerSchluessel;
    const QString sprache = spracheOderUnbestimmt(sprachCode());

    const auto satzTest = [&](const QString& satz, const QString& modusId) {
        if (satz.isEmpty())
            return false;
        if (grossesModell)
            return true;
        if (!e.geraeteModell)
            return false;
        return e.formOderVoreinstellung && e.formOderVoreinstellung(satz, sprache, modusId);
    };
    s.set(QStringLiteral("cleanup_active"), bereinigung && (grossesModell || e.geraeteModell));
    s.set(QStringLiteral("kb_big_model"), grossesModell);
    s.set(QStringLiteral("kb_custom_mode"), satzTest(customStyle(), QStringLiteral("message")));

    for (const DictationMode modus : DictationMode::alle()) {
        const bool moeglich = modus != DictationMode::custom && modus != DictationMode::raw;
        const QString satz = styleAddon(modus);
        s.set(QStringLiteral("kb_addon_") + modus.kennung(),
              bereinigung && moeglich && satzTest(satz, modus.kennung()));
    }

    const QList<EigenerModus> eigene = EigenerModus::alle(&s);
    for (const EigenerModus& m : eigene) {
        const QString satz = m.satz.trimmed();
        s.set(QStringLiteral("styleAddon.") + m.id, satz);
        const DictationMode grundlage = DictationMode::aus(m.grundlage).value_or(DictationMode::message);
        const bool moeglich = grundlage != DictationMode::custom && grundlage != DictationMode::raw;
        s.set(QStringLiteral("kb_addon_") + m.id, bereinigung && moeglich && satzTest(satz, grundlage.kennung()));
    }

    const QString aktiv = s.string(QStringLiteral("eigener_modus_aktiv")).value_or(QString());
    if (!aktiv.isEmpty()) {
        const QString globalerModus = diktatModus();
        const auto treffer =
            std::find_if(eigene.cbegin(), eigene.cend(), [&](const EigenerModus& m) { return m.id == aktiv; });
        if (treffer == eigene.cend() || treffer->grundlage != globalerModus)
            s.set(QStringLiteral("eigener_modus_aktiv"), QString());
    }

    s.set(QStringLiteral("kb_zusatztasten_aktiv"), s.switchValue(QStringLiteral("zusatztastenAktiv")).value_or(true));
    s.set(QStringLiteral("kb_auto_send"), s.boolean(QStringLiteral("autoSendAktiv")));
    s.set(QStringLiteral("funk_aktiviert"), false);
}

} // namespace Einstellungen
