#include "textregeln/Textvergleich.h"

#include "textregeln/Textnormalisierung.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Textvergleich {

namespace {

bool vergeben(const QString& wort, const QString& sprache)
{
    return wort.size() < 2 || Textnormalisierung::fuellwortMenge(sprache).contains(wort) ||
           Textnormalisierung::einleitungsFuellwoerter(sprache).contains(wort) ||
           Textnormalisierung::heckenWoerter().contains(wort) ||
           Textnormalisierung::satzzeichenWoerter().contains(wort) || Textnormalisierung::istZahlwort(wort);
}

// Whether a word of the raw text lives on in the polished words: itself, inside a compound, or
// with one letter more or less.
bool lebtFort(const QString& wort, const QStringList& poliert)
{
    for (const QString& p : poliert) {
        if (p == wort || (wort.size() >= 4 && p.contains(wort)))
            return true;
        if (qAbs(p.size() - wort.size()) == 1 && wort.size() >= 4 &&
            (p.startsWith(wort.left(wort.size() - 1)) || wort.startsWith(p.left(p.size() - 1))))
            return true;
    }
    return false;
}

} // namespace

bool woerterErhalten(const QString& poliert, const QString& roh, const QString& sprache)
{
    QStringList rohWoerter = Textnormalisierung::woerter(roh).split(u' ', Qt::SkipEmptyParts);
    // Only what the speaker kept counts: everything up to the last "nein" / "no" was corrected.
    for (qsizetype i = rohWoerter.size() - 1; i > 0; --i) {
        if (rohWoerter[i] == u"nein" || rohWoerter[i] == u"no") {
            rohWoerter = rohWoerter.mid(i + 1);
            break;
        }
    }
    const QStringList polierteWoerter = Textnormalisierung::woerter(poliert).split(u' ', Qt::SkipEmptyParts);
    for (const QString& w : rohWoerter) {
        if (!vergeben(w, sprache) && !lebtFort(w, polierteWoerter))
            return false;
    }
    return true;
}

} // namespace Textvergleich
