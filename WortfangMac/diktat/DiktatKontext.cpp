/*
 * Builds one dictation's context from the given program and the stored switches. The switches
 * decide whether the window title is worth reading at all; the accessibility checks then run in
 * order, each only if the one before allowed it, and a title obtained can feed the category, the
 * hash and the origin line.
 */
#include "diktat/DiktatKontext.h"

#include "diktat/Bedienungshilfen.h"
#include "diktat/Fenstertitel.h"
#include "diktat/Zustellplattform.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

namespace {

std::optional<QString> getrimmt(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace

QCoro::Task<DiktatKontext> DiktatKontext::erfassen(std::optional<MacZielApp> app)
{
    const std::optional<QString> bundleID = app ? app->bundleID : std::nullopt;
    const std::optional<QString> name = app ? getrimmt(app->name) : std::nullopt;

    // "mitschriftAus" / "mitschriftHerkunftAus": on only when stored as the Boolean false. The
    // transcript files own these switches; they are read here the same way.
    const bool herkunftAn =
        Einstellung::mitschriftAus.gespeichert() == false && Einstellung::mitschriftHerkunftAus.gespeichert() == false;
    const bool automatikAn = ModusAutomatik::istAktiv();
    const bool tabErkennung = automatikAn && ModusAutomatik::browserAktiv();
    const bool alsBrowser =
        tabErkennung && bundleID && ModusAutomatik::passt(*bundleID, ModusAutomatik::browserListe());

    std::optional<QString> titel;
    if (app && (herkunftAn || alsBrowser)) {
        Bedienungshilfen& hilfen = *Zustellplattform::aktuell().bedienungshilfen;
        // One co_await per statement: GCC 12 mishandles them inside logical expressions.
        bool lesen = co_await hilfen.vertraut();
        if (lesen)
            lesen = !co_await hilfen.sichereEingabe(app->pid);
        if (lesen) {
            // A title wanted only for the browser tab gets the short limit.
            const std::optional<QString> gelesen = co_await hilfen.fenstertitel(*app, !herkunftAn);
            titel = getrimmt(gelesen);
        }
    }

    DiktatKontext k;
    k.bundleID = bundleID;
    // A title read only for the origin line must not sway the category, yet its hash is still kept
    // below.
    k.kategorie = ModusAutomatik::kategorie(bundleID, tabErkennung ? titel : std::nullopt);
    if (titel)
        k.titelHash = Fenstertitel::hash(*titel);
    // Name `Mail` and title `Posteingang` give `Mail — Posteingang`; without a name there is no
    // origin, even with a title.
    if (herkunftAn && name)
        k.herkunft = titel ? *name + QStringLiteral(" — ") + *titel : *name;
    k.automatikAn = automatikAn;
    co_return k;
}
