#include "aktualisierung/Versionsvergleich.h"

namespace {

bool istZiffer(QChar z)
{
    return z >= u'0' && z <= u'9';
}

// The digit run starting at `pos` without its leading zeros; `pos` moves past the run.
QStringView zifferFolge(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text.at(pos) == u'0' && pos + 1 < text.size() && istZiffer(text.at(pos + 1)))
        ++pos;
    const qsizetype anfang = pos;
    while (pos < text.size() && istZiffer(text.at(pos)))
        ++pos;
    return QStringView(text).mid(anfang, pos - anfang);
}

int vorzeichen(qsizetype wert)
{
    return wert < 0 ? -1 : (wert > 0 ? 1 : 0);
}

} // namespace

namespace Versionsvergleich {

int vergleichen(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (istZiffer(a.at(i)) && istZiffer(b.at(j))) {
            const QStringView zahlA = zifferFolge(a, i);
            const QStringView zahlB = zifferFolge(b, j);
            // Without leading zeros, the longer run is the larger number; equal lengths compare digit by digit.
            if (zahlA.size() != zahlB.size())
                return vorzeichen(zahlA.size() - zahlB.size());
            const int c = zahlA.compare(zahlB);
            if (c != 0)
                return vorzeichen(c);
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    return vorzeichen((a.size() - i) - (b.size() - j));
}

} // namespace Versionsvergleich
