/*
 * Builds the clipboard elements this application writes and judges those it finds. The builders
 * add a source entry and markers to the text; `fremdMarkiert` reads the same types back, to tell
 * another program's marked content from the application's own. `klartext` picks the best text form
 * on offer.
 */
#include "diktat/Zwischenablage.h"

#include "diktat/Ablage.h"

namespace Zwischenablage {

const QStringList& markierungen()
{
    static const QStringList liste{verborgenTyp, fluechtigTyp, automatischTyp};
    return liste;
}

bool fremdMarkiert(const QStringList& typen, const std::function<std::optional<QByteArray>(const QString&)>& wertVon)
{
    // Must come before the marker checks: the application's own elements carry those markers too
    // and would otherwise count as foreign. A source entry with another value proves nothing, and
    // the checks go on.
    if (typen.contains(quelleTyp)) {
        const std::optional<QByteArray> wert = wertVon(quelleTyp);
        if (wert && QString::fromUtf8(*wert) == quelle)
            return false;
    }
    if (typen.isEmpty())
        return false;
    for (const QString& typ : typen) {
        if (markierungen().contains(typ))
            return true;
    }
    // Here the type's presence is not enough; its value must be "secret", with surrounding white
    // space ignored.
    if (typen.contains(kdeHinweisTyp)) {
        const std::optional<QByteArray> wert = wertVon(kdeHinweisTyp);
        if (wert && wert->trimmed() == "secret")
            return true;
    }
    return false;
}

bool fremdMarkiert(AblageLesung& lesung)
{
    const std::optional<QStringList> typen = lesung.typen();
    // A type list that cannot be had counts as not marked.
    if (!typen)
        return false;
    return fremdMarkiert(*typen, [&](const QString& typ) { return lesung.daten(typ); });
}

std::optional<QString> klartext(AblageLesung& lesung)
{
    const std::optional<QStringList> typen = lesung.typen();
    if (!typen)
        return std::nullopt;
    // Asks for the data only when the type is offered. A type whose data does not come lets the
    // next one try, while empty data counts as found and gives an empty text.
    const auto versuchen = [&](const QString& typ) -> std::optional<QByteArray> {
        if (!typen->contains(typ))
            return std::nullopt;
        return lesung.daten(typ);
    };
    if (auto d = versuchen(QStringLiteral("UTF8_STRING")))
        return QString::fromUtf8(*d);
    if (auto d = versuchen(QStringLiteral("text/plain;charset=utf-8")))
        return QString::fromUtf8(*d);
    // This X11 type is defined as Latin-1: the byte 0xE9 is "é" there but no valid UTF-8 on its
    // own.
    if (auto d = versuchen(QStringLiteral("STRING")))
        return QString::fromLatin1(*d);
    if (auto d = versuchen(textTyp))
        return QString::fromUtf8(*d);
    return std::nullopt;
}

AblageElement schlicht(const QString& text)
{
    AblageElement e;
    e.setzen(textTyp, text.toUtf8());
    return e;
}

namespace {

// The text with one marker and this application as its source.
AblageElement markiert(const QString& text, const QString& markierung)
{
    AblageElement e = schlicht(text);
    e.setzen(markierung, QByteArray());
    e.setzen(quelleTyp, quelle.toUtf8());
    return e;
}

} // namespace

AblageElement zumEinfuegen(const QString& text)
{
    AblageElement e = markiert(text, fluechtigTyp);
    e.setzen(kdeHinweisTyp, QByteArrayLiteral("secret"));
    return e;
}

AblageElement fuerNutzer(const QString& text)
{
    return markiert(text, automatischTyp);
}

// Carries no text type, so `klartext` finds nothing in it, while the source entry still shows
// whose it is.
AblageElement nichtsEinfuegbar()
{
    AblageElement e;
    e.setzen(fluechtigTyp, QByteArray());
    e.setzen(quelleTyp, quelle.toUtf8());
    e.setzen(kdeHinweisTyp, QByteArrayLiteral("secret"));
    return e;
}

bool istProtokollTyp(const QString& typ)
{
    static const QStringList protokoll{
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),       QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),          QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("CLIENT_WINDOW"),
        QStringLiteral("LENGTH"),          QStringLiteral("INCR"),
        QStringLiteral("_QT_SELECTION"),   QStringLiteral("ATOM_PAIR"),
    };
    return protokoll.contains(typ);
}

} // namespace Zwischenablage
