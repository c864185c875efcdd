/*
 * Decides which service addresses may be used and builds on them: lesen takes a replacement from
 * the environment only when zulaessig accepts it, ursprung reduces an address to comparable text,
 * and mitPfad joins a path to a base.
 */
#include "grund/Basisadresse.h"

#include "grund/DiagnoseLog.h"

#include <QHostAddress>

namespace Basisadresse {

bool zulaessig(const QUrl& adresse)
{
    if (!adresse.isValid() || adresse.host().isEmpty() || !adresse.userInfo().isEmpty())
        return false;
    if (adresse.scheme() == QStringLiteral("https"))
        return true;
    if (adresse.scheme() != QStringLiteral("http"))
        return false;
    if (adresse.host() == QStringLiteral("localhost"))
        return true;
    // Only a literal IP address parses; any other host name gives a null address and is refused
    // without a lookup.
    const QHostAddress host(adresse.host());
    return !host.isNull() && host.isLoopback();
}

QUrl lesen(const char* variable, const QString& standard)
{
    const QString wert = qEnvironmentVariable(variable).trimmed();
    // Unset, empty and blank variables all give the default without a log line.
    if (wert.isEmpty())
        return QUrl(standard);
    const QUrl adresse(wert, QUrl::StrictMode);
    if (zulaessig(adresse))
        return adresse;
    DiagnoseLog::schreiben(QString::fromLatin1(variable) +
                           QStringLiteral(": nur https oder http an 127.0.0.1 — Standardadresse bleibt"));
    return QUrl(standard);
}

bool gleicherUrsprung(const QUrl& a, const QUrl& b)
{
    return ursprung(a) == ursprung(b);
}

QString ursprung(const QUrl& adresse)
{
    const int port = adresse.port(adresse.scheme() == QLatin1String("https") ? 443 : 80);
    return adresse.scheme() + QStringLiteral("://") + adresse.host().toLower() + u':' + QString::number(port);
}

QUrl mitPfad(const QUrl& basis, const QString& pfad)
{
    QUrl ergebnis = basis;
    QString p = basis.path();
    // A base path "/v1/" with "models" gives "/v1/models".
    while (p.endsWith(u'/'))
        p.chop(1);
    ergebnis.setPath(p + (pfad.startsWith(u'/') ? pfad : u'/' + pfad));
    return ergebnis;
}

} // namespace Basisadresse
