#include "textregeln/CleanupWache.h"

#include "textregeln/Textnormalisierung.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace CleanupWache {

namespace {

// Phrases a rewrite of dictated text never holds unless the speaker said them.
const QStringList& metaPhrasen()
{
    static const QStringList liste{u"als ki"_s,
                                   u"als sprachmodell"_s,
                                   u"als künstliche intelligenz"_s,
                                   u"ich kann dir nicht"_s,
                                   u"ich kann ihnen nicht"_s,
                                   u"ich kann dabei nicht"_s,
                                   u"kann ich nicht helfen"_s,
                                   u"korrigierte text"_s,
                                   u"korrigierter text"_s,
                                   u"bereinigte text"_s,
                                   u"hier ist der"_s,
                                   u"hier ist die"_s,
                                   u"as an ai"_s,
                                   u"language model"_s,
                                   u"i can t help"_s,
                                   u"i cannot help"_s,
                                   u"i m sorry but"_s,
                                   u"corrected text"_s,
                                   u"here is the"_s,
                                   u"here s the"_s};
    return liste;
}

// Openings of an answer that talks to the user instead of giving the text back.
const QStringList& einstiegsPhrasen()
{
    static const QStringList liste{
        u"gerne"_s,  u"gern"_s, u"natürlich"_s, u"klar gerne"_s, u"entschuldigung"_s, u"es tut mir leid"_s,
        u"leider"_s, u"sure"_s, u"of course"_s, u"certainly"_s,  u"sorry"_s};
    return liste;
}

bool enthaelt(const QString& form, const QString& phrase)
{
    return QString(u' ' + form + u' ').contains(QString(u' ' + phrase + u' '));
}

} // namespace

bool istMetaAntwort(const QString& antwort, const QString& eingabe, bool nurMarker, bool ohneEinstieg,
                    const QString& sprache)
{
    Q_UNUSED(nurMarker);
    Q_UNUSED(sprache);
    const QString form = Textnormalisierung::woerter(antwort);
    if (form.isEmpty())
        return false;
    const QString gesagt = Textnormalisierung::woerter(eingabe);
    for (const QString& phrase : metaPhrasen()) {
        if (enthaelt(form, phrase) && !enthaelt(gesagt, phrase))
            return true;
    }
    if (ohneEinstieg)
        return false;
    for (const QString& phrase : einstiegsPhrasen()) {
        if ((form == phrase || form.startsWith(phrase + u' ')) && !gesagt.startsWith(phrase))
            return true;
    }
    return false;
}

} // namespace CleanupWache
