/*
 * Turns text into a quoted JSON string literal in one pass, escaping only what JSON forbids raw:
 * the quote, the backslash and control characters below 0x20.
 */
#include "grund/JsonText.h"

namespace JsonText {

QByteArray zeichenkette(const QString& text)
{
    // Escaping works on UTF-16 units; surrogate pairs pass through whole and become UTF-8 at the end.
    QString aus;
    // Exact when nothing needs escaping; each escape lengthens the result beyond this.
    aus.reserve(text.size() + 2);
    aus += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            aus += QStringLiteral("\\\"");
            break;
        case u'\\':
            aus += QStringLiteral("\\\\");
            break;
        case u'\n':
            aus += QStringLiteral("\\n");
            break;
        case u'\r':
            aus += QStringLiteral("\\r");
            break;
        case u'\t':
            aus += QStringLiteral("\\t");
            break;
        case u'\b':
            aus += QStringLiteral("\\b");
            break;
        case u'\f':
            aus += QStringLiteral("\\f");
            break;
        default:
            if (u < 0x20) {
                aus += QStringLiteral("\\u00");
                aus += QLatin1Char("0123456789abcdef"[u >> 4]);
                aus += QLatin1Char("0123456789abcdef"[u & 0xf]);
            } else {
                aus += c;
            }
        }
    }
    aus += u'"';
    return aus.toUtf8();
}

} // namespace JsonText
