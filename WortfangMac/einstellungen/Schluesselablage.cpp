#include "einstellungen/Schluesselablage.h"

#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Keychain.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Schluesselablage", text);
}

} // namespace

namespace Schluesselablage {

QString nichtErreichbarText()
{
    return tr("Schlüsselbund nicht erreichbar oder gesperrt — nichts gesichert. Den Schlüsselbund des Desktops "
              "(Secret Service, etwa GNOME Keyring oder KWallet) entsperren und erneut sichern.");
}

QString nichtGesichertText()
{
    return tr("Der Schlüsselbund hat den Schlüssel nicht übernommen — der bisherige Stand gilt weiter.");
}

std::optional<QString> sichern(const QString& wert, const QString& konto)
{
    if (wert.isEmpty())
        return loeschen({konto});
    if (!Keychain::verfuegbar())
        return nichtErreichbarText();
    Keychain::speichernWieGegeben(wert, konto);
    if (Keychain::lesen(konto) != wert)
        return nichtGesichertText();
    return std::nullopt;
}

std::optional<QString> loeschen(const QStringList& konten)
{
    if (!Keychain::verfuegbar())
        return nichtErreichbarText();
    const auto weg = [](TresorStatus status) {
        return status == TresorStatus::ok || status == TresorStatus::nichtGefunden;
    };
    for (const QString& konto : konten) {
        if (!weg(Keychain::loeschen(konto)))
            return nichtErreichbarText();
    }
    // Gone only when the store itself says so now: a locked keyring answers a delete with "nothing
    // there" for an item it merely hides, and a read that fails or comes from memory says nothing
    // about what the store still holds.
    for (const QString& konto : konten) {
        const TresorStatus status = Keychain::nachschauen(konto);
        if (status == TresorStatus::ok)
            return nichtGesichertText();
        if (status != TresorStatus::nichtGefunden)
            return nichtErreichbarText();
    }
    return std::nullopt;
}

std::optional<QString> schluesselFehler(const QString& schluessel)
{
    if (schluessel.size() > hoechstLaenge)
        return formatiert(tr("Das sind %1$lld Zeichen — zu lang für einen API-Schlüssel. Bitte nur den Schlüssel "
                             "selbst einfügen."),
                          {qint64(schluessel.size())});
    for (const QChar c : schluessel) {
        if (c.isSpace())
            return tr("Der Schlüssel enthält Leerzeichen oder Zeilenumbrüche — bitte nur den Schlüssel selbst "
                      "einfügen.");
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return tr("Der Schlüssel enthält Steuerzeichen — bitte nur den Schlüssel selbst einfügen.");
    }
    // A key no provider takes would be stored and serve nothing.
    if (!schluessel.isEmpty() && !Einstellungen::istOpenAISchluessel(schluessel) &&
        !Einstellungen::istElevenLabsSchluessel(schluessel) && !Einstellungen::istGoogleSchluessel(schluessel))
        return tr("Unbekanntes Format — erwartet sk-… (OpenAI), sk_… (ElevenLabs) oder AIza… (Gemini). Nicht "
                  "gesichert.");
    return std::nullopt;
}

} // namespace Schluesselablage
