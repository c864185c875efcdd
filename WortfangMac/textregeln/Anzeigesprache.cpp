#include "textregeln/Anzeigesprache.h"

#include "textregeln/Gebietsschema.h"

namespace Anzeigesprache {

QLocale gebiet()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

QString tag()
{
    return QStringLiteral("de-DE");
}

QString sprachName(const QString& kennung)
{
    return Gebietsschema::anzeigeName(kennung, tag());
}

QString datum(const QDate& tag)
{
    return gebiet().toString(tag, QStringLiteral("d. MMM yyyy"));
}

QString zahl(double wert, int stellen)
{
    QLocale ort = gebiet();
    ort.setNumberOptions(QLocale::OmitGroupSeparator);
    return ort.toString(wert, 'f', stellen);
}

} // namespace Anzeigesprache
