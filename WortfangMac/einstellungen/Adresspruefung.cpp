/*
 * Runs a typed address through a chain of checks and returns the message of the first that fails,
 * so their order decides which text the user reads.
 */
#include "einstellungen/Adresspruefung.h"

#include "grund/Basisadresse.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Adresspruefung", text);
}

} // namespace

namespace Adresspruefung {

std::optional<QString> fehler(const QString& eingabe)
{
    const QString adresse = eingabe.trimmed();
    if (adresse.isEmpty())
        return std::nullopt;
    // Trimming has already taken the whitespace off both ends, so only a space or control
    // character inside the address ends here.
    for (const QChar c : adresse) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return tr("Die Adresse enthält Leerzeichen oder Zeilenumbrüche.");
    }
    // Asked before parsing: QUrl would read "localhost:8080" as scheme "localhost" without a host,
    // and the user would get the vaguer message below.
    if (!adresse.contains(QStringLiteral("://")))
        return tr("Die Adresse braucht ihr Schema vorn, etwa https://server.example/ oder http://127.0.0.1:8080.");
    const QUrl url(adresse, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return tr("Das ist keine gültige Adresse.");
    if (!url.userInfo().isEmpty())
        return tr("Name und Passwort gehören nicht in die Adresse, sondern in ihre eigenen Felder.");
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return tr("Nur https:// (oder http:// an diesen Rechner) ist erlaubt.");
    if (!Basisadresse::zulaessig(url))
        return tr("Unverschlüsselt (http) nur an diesen Rechner (127.0.0.1, localhost) — jeder andere Server "
                  "braucht https://.");
    return std::nullopt;
}

} // namespace Adresspruefung
