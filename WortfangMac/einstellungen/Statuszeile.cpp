#include "einstellungen/Statuszeile.h"

#include <QLocale>

namespace {

// The interface speaks German; its locale gives the marks.
std::pair<QString, QString> anfuehrungBestimmen()
{
    const QString probe = QStringLiteral("x");
    const QString umschlossen = QLocale(QStringLiteral("de_DE")).quoteString(probe);
    const qsizetype stelle = umschlossen.indexOf(probe);
    if (stelle <= 0 || stelle + 1 >= umschlossen.size())
        return {QStringLiteral("„"), QStringLiteral("“")};
    return {umschlossen.left(stelle), umschlossen.mid(stelle + 1)};
}

} // namespace

const std::pair<QString, QString>& Statuszeile::uiAnfuehrung()
{
    static const std::pair<QString, QString> zeichen = anfuehrungBestimmen();
    return zeichen;
}

QString Statuszeile::angefuehrt(const QString& text)
{
    return uiAnfuehrung().first + text + uiAnfuehrung().second;
}
