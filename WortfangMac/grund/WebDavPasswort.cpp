#include "grund/WebDavPasswort.h"

#include "grund/Basisadresse.h"
#include "grund/Einstellungen.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString marke = QStringLiteral("wortfang-webdav");

// The bound form, or none for anything else (an entry from before the binding).
std::optional<std::pair<QString, WebDavPasswort::Bindung>> entziffern(const QString& text)
{
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(text.toUtf8(), &fehler);
    if (fehler.error != QJsonParseError::NoError || !d.isObject())
        return std::nullopt;
    const QJsonObject o = d.object();
    const QJsonValue passwort = o.value(QStringLiteral("passwort"));
    const QJsonValue ursprung = o.value(QStringLiteral("server"));
    const QJsonValue benutzer = o.value(QStringLiteral("benutzer"));
    if (o.value(marke).toInt() != 1 || !passwort.isString() || !ursprung.isString() || !benutzer.isString())
        return std::nullopt;
    return std::pair{passwort.toString(), WebDavPasswort::Bindung{ursprung.toString(), benutzer.toString()}};
}

} // namespace

namespace WebDavPasswort {

Bindung bindung(const QString& adresse, const QString& benutzer)
{
    return {Basisadresse::ursprung(QUrl(adresse.trimmed())), benutzer.trimmed()};
}

Eintrag lesen()
{
    const Keychain::Abfrage a = Keychain::abfragen(Keychain::webdavKonto());
    if (a.status != TresorStatus::ok)
        return {a.status, std::nullopt, std::nullopt};
    if (const auto gebunden = entziffern(*a.wert))
        return {TresorStatus::ok, gebunden->second, gebunden->first};
    // An entry from before the binding belongs to the address and user saved with it. It is bound
    // to them at its first read, so that no later change of either can take it to another server.
    const Bindung fuer = bindung(Einstellungen::webdavAdresse(), Einstellungen::webdavBenutzer());
    Keychain::speichernWieGegeben(gebunden(*a.wert, fuer), Keychain::webdavKonto());
    return {TresorStatus::ok, fuer, a.wert};
}

Keychain::Abfrage fuer(const QString& adresse, const QString& benutzer)
{
    const Eintrag e = lesen();
    if (e.status != TresorStatus::ok)
        return {e.status, std::nullopt};
    if (e.fuer != bindung(adresse, benutzer))
        return {TresorStatus::nichtGefunden, std::nullopt};
    return {TresorStatus::ok, e.passwort};
}

QString gebunden(const QString& passwort, const Bindung& fuer)
{
    const QJsonObject o{{marke, 1},
                        {QStringLiteral("server"), fuer.ursprung},
                        {QStringLiteral("benutzer"), fuer.benutzer},
                        {QStringLiteral("passwort"), passwort}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace WebDavPasswort
