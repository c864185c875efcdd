/*
 * Chooses one text from the offered targets at construction, stores it once as "text/plain" beside
 * the other targets, and answers Qt's queries from that stored list. Fetching a stored text target
 * also runs the callback.
 */
#include "diktat/linux/WortfangMimeDaten.h"

namespace {

const QString textPlain = QStringLiteral("text/plain");

// Targets Qt derives from "text/plain" by itself.
bool istAbgeleitet(const QString& typ)
{
    return typ == QStringLiteral("UTF8_STRING") || typ == QStringLiteral("STRING") || typ == QStringLiteral("TEXT");
}

} // namespace

WortfangMimeDaten::WortfangMimeDaten(const AblageElement& inhalt)
{
    // The text in the best form offered: UTF-8 first, Latin-1 converted, "text/plain" as it is.
    std::optional<QByteArray> text;
    // The outer loop sets the preference: UTF8_STRING wins even when listed later, and the first
    // entry of a target counts.
    for (const QString& typ : {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8")}) {
        for (const auto& [t, d] : inhalt.typen) {
            if (!text && t == typ)
                text = d;
        }
    }
    for (const auto& [t, d] : inhalt.typen) {
        if (!text && (t == QStringLiteral("STRING") || t == QStringLiteral("TEXT")))
            text = QString::fromLatin1(d).toUtf8();
    }
    for (const auto& [t, d] : inhalt.typen) {
        if (!text && t == textPlain)
            text = d;
    }

    // The first text target places the text, later ones are dropped: STRING, text/html,
    // UTF8_STRING sets "text/plain" with UTF8_STRING's bytes, then text/html.
    bool textGesetzt = false;
    for (const auto& [typ, daten] : inhalt.typen) {
        if (istAbgeleitet(typ) || typ == textPlain) {
            if (text && !textGesetzt) {
                m_inhalt.setzen(textPlain, *text);
                textGesetzt = true;
            }
            continue;
        }
        // For a repeated target the first data stays.
        if (!m_inhalt.hat(typ))
            m_inhalt.setzen(typ, daten);
    }
}

QStringList WortfangMimeDaten::formats() const
{
    QStringList liste;
    for (const auto& [typ, _] : m_inhalt.typen)
        liste.append(typ);
    return liste;
}

bool WortfangMimeDaten::hasFormat(const QString& typ) const
{
    return m_inhalt.hat(typ);
}

QVariant WortfangMimeDaten::retrieveData(const QString& typ, QMetaType art) const
{
    Q_UNUSED(art);
    for (const auto& [t, daten] : m_inhalt.typen) {
        if (t != typ)
            continue;
        // Runs before the data is returned, and only for a target that is stored; an unset
        // callback is skipped.
        if ((typ == textPlain || typ == QStringLiteral("text/plain;charset=utf-8")) && beiTextAbruf)
            beiTextAbruf();
        return daten;
    }
    return QVariant();
}

#include "moc_WortfangMimeDaten.cpp"
