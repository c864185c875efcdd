/*
 * Ties dates, numbers and quotation marks to one fixed German locale instead of the session's. The
 * formatting functions build on gebiet(), and sprachName passes the fixed tag on to Gebietsschema.
 */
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

const std::pair<QString, QString>& anfuehrung()
{
    // Qt has no direct getter for the marks, so a one-letter probe is quoted and cut out again:
    // „x“ has the probe at 1, leaving „ before it and “ after it.
    static const std::pair<QString, QString> zeichen = [] {
        const QString probe = QStringLiteral("x");
        const QString umschlossen = gebiet().quoteString(probe);
        const qsizetype stelle = umschlossen.indexOf(probe);
        // Catches a missing probe (-1), no opening mark (0) and no closing mark.
        if (stelle <= 0 || stelle + 1 >= umschlossen.size())
            return std::pair<QString, QString>{QStringLiteral("„"), QStringLiteral("“")};
        return std::pair<QString, QString>{umschlossen.left(stelle), umschlossen.mid(stelle + 1)};
    }();
    return zeichen;
}

QString angefuehrt(const QString& text)
{
    return anfuehrung().first + text + anfuehrung().second;
}

} // namespace Anzeigesprache
