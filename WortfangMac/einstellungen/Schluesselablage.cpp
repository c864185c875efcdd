/*
 * Stores and deletes secrets in the desktop's keyring and turns the outcome into a text for the
 * user, or none when it worked. `sichern` and `loeschen` share one path: the confirming Keychain
 * call runs on a thread of its own, the coroutine awaits its future, and `text` maps the result to
 * a sentence. `schluesselFehler` stands apart: it judges a key by its characters alone and asks no
 * store. `sichern` does not call it, so a caller that wants the check makes it first.
 */
#include "einstellungen/Schluesselablage.h"

#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"

#include <QCoreApplication>
#include <QCoroFuture>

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

QString wartetText()
{
    return tr("Wartet auf den Schlüsselbund … Fragt er nach seinem Passwort, dort entsperren.");
}

QString keinSchluesselbundText()
{
    return tr("Kein Schlüsselbund angelegt — nichts gesichert. Der Secret Service hat noch keinen Schlüsselbund für "
              "neue Einträge; erneut sichern und im Fenster, das dann fragt, ein Passwort für den neuen vergeben.");
}

std::optional<QString> text(Keychain::Bestaetigung bestaetigung)
{
    switch (bestaetigung) {
    case Keychain::Bestaetigung::erledigt:
        return std::nullopt;
    case Keychain::Bestaetigung::nichtUebernommen:
        return nichtGesichertText();
    case Keychain::Bestaetigung::keinSchluesselbund:
        return keinSchluesselbundText();
    // Leaves the switch, so the return below serves this case and also a value outside the enum.
    case Keychain::Bestaetigung::nichtErreichbar:
        break;
    }
    return nichtErreichbarText();
}

QCoro::Task<std::optional<QString>> sichern(QString wert, QString konto)
{
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    QFuture<Keychain::Bestaetigung> ablegen = imEigenenFaden([wert, konto] {
        // A named local, so it holds until the Keychain call has returned; a temporary would end
        // before that call began. The lambda owns copies of its inputs because it runs on another
        // thread.
        const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
        return Keychain::sichernBestaetigt(wert, konto);
    });
    const Keychain::Bestaetigung b = co_await ablegen;
    co_return text(b);
}

QCoro::Task<std::optional<QString>> loeschen(QStringList konten)
{
    QFuture<Keychain::Bestaetigung> entfernen = imEigenenFaden([konten] {
        const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
        return Keychain::loeschenBestaetigt(konten);
    });
    const Keychain::Bestaetigung b = co_await entfernen;
    co_return text(b);
}

std::optional<QString> schluesselFehler(const QString& schluessel)
{
    // Length comes first, so a pasted page is reported by its size and not scanned. 512 characters
    // pass, 513 do not.
    if (schluessel.size() > hoechstLaenge)
        return formatiert(tr("Das sind %1$lld Zeichen — zu lang für einen API-Schlüssel. Bitte nur den Schlüssel "
                             "selbst einfügen."),
                          {qint64(schluessel.size())});
    for (const QChar c : schluessel) {
        // Tabs and line breaks are control characters too; testing for space first gives them the
        // message that names line breaks.
        if (c.isSpace())
            return tr("Der Schlüssel enthält Leerzeichen oder Zeilenumbrüche — bitte nur den Schlüssel selbst "
                      "einfügen.");
        // Other_Format covers invisible characters such as the zero-width space, which `isSpace`
        // lets through.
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
