#include "textregeln/Grapheme.h"

#include "textregeln/Graphemfolge.h"
#include "textregeln/Zeichenklassen.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace {

// Below U+0300 there is no combining mark, joiner or other extending character, so every unit
// is a character of its own except CR LF. Most dictated text takes this path.
bool ohneVerbinder(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

icu::BreakIterator* zeichenIterator()
{
    // Creating a break iterator loads its rules; one per thread is kept.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
        return it;
    }();
    return iterator.get();
}

} // namespace

QList<qsizetype> Grapheme::grenzen(QStringView text)
{
    QList<qsizetype> ergebnis;
    ergebnis.reserve(text.size() + 1);
    ergebnis.append(0);
    if (text.isEmpty())
        return ergebnis;

    icu::BreakIterator* iterator = ohneVerbinder(text) ? nullptr : zeichenIterator();
    if (iterator) {
        UErrorCode status = U_ZERO_ERROR;
        UText ut = UTEXT_INITIALIZER;
        utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
        iterator->setText(&ut, status);
        if (U_SUCCESS(status)) {
            iterator->first();
            for (int32_t p = iterator->next(); p != icu::BreakIterator::DONE; p = iterator->next())
                ergebnis.append(p);
        }
        utext_close(&ut);
        if (U_SUCCESS(status) && ergebnis.last() == text.size())
            return ergebnis;
        ergebnis.resize(1);
    }
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!(text[i - 1] == u'\r' && text[i] == u'\n'))
            ergebnis.append(i);
    }
    ergebnis.append(text.size());
    return ergebnis;
}

qsizetype Grapheme::anzahl(QStringView text)
{
    return grenzen(text).size() - 1;
}

QStringList Grapheme::zerlegen(QStringView text)
{
    const QList<qsizetype> g = grenzen(text);
    QStringList ergebnis;
    ergebnis.reserve(g.size() - 1);
    for (qsizetype i = 0; i + 1 < g.size(); ++i)
        ergebnis.append(text.mid(g[i], g[i + 1] - g[i]).toString());
    return ergebnis;
}

QStringView Grapheme::erstes(QStringView text)
{
    if (text.isEmpty())
        return {};
    // A boundary inside a short window is final: the break rules look only at neighbours.
    const QStringView fenster = text.left(32);
    const QList<qsizetype> g = grenzen(fenster);
    if (g.size() > 2 || fenster.size() == text.size())
        return text.left(g[1]);
    return text.left(grenzen(text)[1]);
}

QStringView Grapheme::letztes(QStringView text)
{
    if (text.isEmpty())
        return {};
    // Read from the end, so a long text costs no more than a short one: below U+0300 the last unit
    // is a character of its own (or ends CR LF); else the iterator steps back once from the end.
    const QChar letzte = text.back();
    if (letzte.unicode() < 0x300) {
        const bool crlf = letzte == u'\n' && text.size() > 1 && text[text.size() - 2] == u'\r';
        return text.right(crlf ? 2 : 1);
    }
    icu::BreakIterator* iterator = zeichenIterator();
    if (!iterator)
        return text.right(1);
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    iterator->setText(&ut, status);
    int32_t anfang = 0;
    if (U_SUCCESS(status)) {
        iterator->last();
        anfang = iterator->previous();
    }
    utext_close(&ut);
    if (U_FAILURE(status) || anfang == icu::BreakIterator::DONE || anfang < 0 || anfang >= text.size())
        return text.right(1);
    return text.mid(anfang);
}

QStringView Grapheme::ohneErste(QStringView text, qsizetype n)
{
    const QList<qsizetype> g = grenzen(text);
    if (n >= g.size() - 1)
        return {};
    return text.mid(g[n]);
}

QStringView Grapheme::ohneLetzte(QStringView text, qsizetype n)
{
    if (n == 1) {
        const QStringView l = letztes(text);
        return l.size() >= text.size() ? QStringView() : text.chopped(l.size());
    }
    const QList<qsizetype> g = grenzen(text);
    if (n >= g.size() - 1)
        return {};
    return text.left(g[g.size() - 1 - n]);
}

Graphemfolge::Graphemfolge(QStringView text)
    : m_text(text)
    , m_grenzen(Grapheme::grenzen(text))
{}

char32_t Graphemfolge::ersterSkalar(qsizetype i) const
{
    return Zeichenklassen::ersterSkalar((*this)[i]);
}
