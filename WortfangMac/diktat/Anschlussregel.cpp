/*
 * Decides whether a dictated text gets one blank in front. anschlussText chooses what to compare
 * with, first the text before the caret and then the last paste, and anschliessen weighs the last
 * grapheme of that against the first of the new text. Nothing is remembered here; the time comes
 * in as an argument.
 */
#include "diktat/Anschlussregel.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Zeichenklassen.h"

namespace {

bool leer(QStringView zeichen)
{
    return Zeichenklassen::leerraum(Zeichenklassen::ersterSkalar(zeichen));
}

bool eines(QStringView zeichen, QStringView liste)
{
    for (const QString& z : Grapheme::zerlegen(liste)) {
        if (zeichen == z)
            return true;
    }
    return false;
}

} // namespace

namespace Anschlussregel {

QString anschliessen(const QString& text, const QString& vorher)
{
    if (vorher.isEmpty())
        return text;
    const QStringView letztes = Grapheme::letztes(vorher);
    if (leer(letztes) || eines(letztes, u"([{„‚‹/-@#（［｛【「『〈《"))
        return text;
    if (text.isEmpty())
        return text;
    const QStringView erstes = Grapheme::erstes(text);
    if (leer(erstes) || eines(erstes, u",.;:!?)]}。！？、，；：）】」』"))
        return text;
    // After a word, a blank and an opening mark, the text stays as it is; after "Hallo" in
    // quotation marks the closing mark follows a letter, so the text gets its blank.
    if (eines(letztes, u"\"'\u201C\u2018\u00AB\u00BB")) {
        // A mark after a blank or at the start opens a quotation; after a word it closes one.
        const QStringView davor = Grapheme::ohneLetzte(vorher, 1);
        if (davor.isEmpty() || leer(Grapheme::letztes(davor)))
            return text;
    }
    return u' ' + text;
}

QString anschlussText(const MacSatzanschluss<MacAXIdentitaet>& satz, const QString& text,
                      const std::optional<MacZielstand<MacAXIdentitaet>>& ziel, const QDateTime& jetzt)
{
    if (!ziel)
        return text;
    if (ziel->auswahl) {
        if (ziel->auswahl->laenge > 0)
            return text;
        if (ziel->kontextVorCursor)
            return anschliessen(text, *ziel->kontextVorCursor);
    }
    if (satz.letzte) {
        // Negative when the stored paste lies after jetzt, as when the clock was set back; such a
        // paste is not continued.
        const qint64 abstand = satz.letzte->zeit.msecsTo(jetzt);
        if (abstand >= 0 && abstand <= fenster.count() && satz.letzte->ziel.passt(ziel))
            return anschliessen(text, satz.letzte->text);
    }
    return text;
}

} // namespace Anschlussregel
