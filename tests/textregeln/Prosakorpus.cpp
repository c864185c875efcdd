#include "Prosakorpus.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Prosakorpus {

namespace {

// Which files, every how many fortunes, and at most how many sentences from each. "lieberals" is
// all "Lieber X als Y", the comparisons a salutation rule must not take for a greeting;
// "stilblueten" are sentences from letters to an insurance company.
struct Quelle {
    QString datei;
    int schritt;
    int hoechstens;
};

const QList<Quelle>& quellen()
{
    static const QList<Quelle> liste{
        {u"lieberals"_s, 1, 100}, {u"stilblueten"_s, 1, 160}, {u"sprichworte"_s, 1, 120},
        {u"zitate"_s, 23, 260},   {u"letzteworte"_s, 2, 60},  {u"kinderzitate"_s, 1, 50},
        {u"sprueche"_s, 2, 60},   {u"murphy"_s, 1, 40},       {u"anekdoten"_s, 1, 60},
    };
    return liste;
}

// The fortunes of a file: blocks between lines of a lone "%".
QStringList kekse(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    const QString inhalt = QString::fromUtf8(datei.readAll());
    static const QRegularExpression trenner(u"^%\\s*$"_s, QRegularExpression::MultilineOption);
    return inhalt.split(trenner, Qt::SkipEmptyParts);
}

// A fortune's prose: the attribution ("-- Sprichwort") and a heading line ("Stilblüten aus …:",
// "Wußten Sie schon...") dropped, the lines joined.
QString prosa(const QString& keks)
{
    QStringList zeilen;
    const QStringList alle = keks.split(u'\n');
    for (qsizetype i = 0; i < alle.size(); ++i) {
        const QString zeile = alle[i].trimmed();
        if (zeile.isEmpty())
            continue;
        if (zeile.startsWith(u"--"))
            break;
        if (zeilen.isEmpty() && (zeile.endsWith(u':') || zeile.endsWith(u"...")))
            continue;
        zeilen.append(zeile);
    }
    return zeilen.join(u' ').simplified();
}

bool brauchbar(const QString& satz)
{
    // Letters and blanks, marks after a word, one sentence end; no word of one letter and no
    // abbreviation before the end (a cut at "z. B." leaves such pieces).
    static const QRegularExpression form(u"^\\p{Lu}\\p{L}*(?:[,;:]? \\p{L}+)*[.?!]$"_s);
    if (!form.match(satz).hasMatch())
        return false;
    const QStringList woerter = satz.split(u' ');
    if (woerter.size() < 3 || woerter.size() > 24)
        return false;
    const QString letztes = woerter.last().chopped(1);
    return letztes.size() > 2 || letztes == letztes.toLower();
}

} // namespace

QList<Satz> saetze()
{
    static const QRegularExpression satzende(u"(?<=[.?!]) (?=\\p{Lu})"_s);
    QList<Satz> liste;
    QSet<QString> gesehen;
    for (const Quelle& q : quellen()) {
        const QStringList alle = kekse(QDir(ordner.toString()).filePath(q.datei));
        int genommen = 0;
        for (qsizetype k = 0; k < alle.size() && genommen < q.hoechstens; k += q.schritt) {
            for (const QString& satz : prosa(alle[k]).split(satzende, Qt::SkipEmptyParts)) {
                if (genommen >= q.hoechstens || !brauchbar(satz) || gesehen.contains(satz))
                    continue;
                gesehen.insert(satz);
                liste.append(Satz{q.datei, satz});
                ++genommen;
            }
        }
    }
    return liste;
}

QString gesprochen(const QString& satz)
{
    static const QList<std::pair<QChar, QString>> woerter{
        {u',', u" Komma"_s}, {u';', u" Semikolon"_s},    {u':', u" Doppelpunkt"_s},
        {u'.', u" Punkt"_s}, {u'?', u" Fragezeichen"_s}, {u'!', u" Ausrufezeichen"_s},
    };
    QString ergebnis;
    for (const QChar c : satz) {
        const auto it = std::find_if(woerter.cbegin(), woerter.cend(), [c](const auto& w) { return w.first == c; });
        ergebnis += it == woerter.cend() ? QString(c) : it->second;
    }
    return ergebnis;
}

QString ohneZeichen(const QString& satz)
{
    static const QRegularExpression zeichen(u"[,;:.?!]"_s);
    return QString(satz).remove(zeichen);
}

QString klein(const QString& text)
{
    return text.toLower();
}

} // namespace Prosakorpus
