/*
 * Runs ICU regular expressions over Qt strings and reports matches as UTF-16 ranges. The
 * constructor compiles the pattern once into a `Daten` block that copies share and that stays
 * unchanged afterwards; each search creates its own matcher, which holds the changing state.
 * Single matches go through `einTreffer`, while `alle` and `ersetzenMit` build on the loop in
 * `durchlaufen`. `ersetzen` runs its own loop, because ICU expands the template there.
 * `gespeichert` puts a locked cache in front of the constructor.
 */
#include "textregeln/Muster.h"

#include "textregeln/IcuText.h"

#include <QHash>
#include <QMutex>

#include <unicode/regex.h>

// After construction either `muster` is set and `fehler` is empty, or `muster` is null and
// `fehler` names the error.
struct Muster::Daten {
    QString quelle;
    Optionen optionen;
    std::unique_ptr<icu::RegexPattern> muster;
    QString fehler;
};

namespace {

uint32_t icuFlags(Muster::Optionen optionen)
{
    uint32_t flags = 0;
    if (optionen.testFlag(Muster::Option::grossKleinEgal))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (optionen.testFlag(Muster::Option::mehrzeilig))
        flags |= UREGEX_MULTILINE;
    if (optionen.testFlag(Muster::Option::punktPasstAlles))
        flags |= UREGEX_DOTALL;
    return flags;
}

} // namespace

// The matcher must stand on a successful match, otherwise ICU has no ranges to give.
Treffer Muster::trefferAus(const icu::RegexMatcher& matcher)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t gruppen = matcher.groupCount();
    QVarLengthArray<Bereich, 4> bereiche;
    // `groupCount` leaves out group 0, hence the `<=`.
    for (int32_t g = 0; g <= gruppen; ++g) {
        const int32_t anfang = matcher.start(g, status);
        const int32_t ende = matcher.end(g, status);
        // ICU reports -1 for a group that took no part. The invalid range keeps the later indexes
        // in place: `(a)|(b)` on "b" gives group 1 invalid and group 2 from 0 to 1.
        if (U_FAILURE(status) || anfang < 0)
            bereiche.append(Bereich{});
        else
            bereiche.append(Bereich{anfang, ende - anfang});
    }
    Treffer treffer;
    treffer.m_bereiche = std::move(bereiche);
    return treffer;
}

Bereich Treffer::bereich(int gruppe) const
{
    // Also covers a default-made `Treffer`, which holds no ranges at all.
    if (gruppe < 0 || gruppe >= m_bereiche.size())
        return {};
    return m_bereiche[gruppe];
}

// Leaves `m_d` null, which the accessors and, through `gueltig`, the searches have to allow for.
Muster::Muster() = default;

Muster::Muster(const QString& quelle, Optionen optionen)
{
    auto daten = std::make_shared<Daten>();
    daten->quelle = quelle;
    daten->optionen = optionen;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseFehler;
    daten->muster.reset(icu::RegexPattern::compile(IcuText::alias(quelle), icuFlags(optionen), parseFehler, status));
    if (U_FAILURE(status)) {
        // `gueltig` looks at the pointer alone, so a failed compile must leave none behind.
        daten->muster.reset();
        daten->fehler = QString::fromLatin1(u_errorName(status));
    }
    m_d = std::move(daten);
}

bool Muster::gueltig() const
{
    return m_d && m_d->muster;
}

const QString& Muster::quelle() const
{
    // The function returns a reference, so the empty string has to outlive the call.
    static const QString leer;
    return m_d ? m_d->quelle : leer;
}

Muster::Optionen Muster::optionen() const
{
    return m_d ? m_d->optionen : Optionen{};
}

QString Muster::fehler() const
{
    return m_d ? m_d->fehler : QStringLiteral("U_REGEX_NOT_COMPILED");
}

namespace {

// A matcher over `eingabe`, which must outlive it.
std::unique_ptr<icu::RegexMatcher> matcherFuer(const icu::RegexPattern& muster, const icu::UnicodeString& eingabe)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(muster.matcher(eingabe, status));
    if (U_FAILURE(status))
        return nullptr;
    return matcher;
}

} // namespace

bool Muster::findet(QStringView text) const
{
    return suchen(text).has_value();
}

std::optional<Treffer> Muster::suchen(QStringView text, qsizetype ab) const
{
    // `ab` equal to the size is allowed, since a pattern such as `$` can match empty at the end.
    if (ab < 0 || ab > text.size())
        return std::nullopt;
    return einTreffer(text, Verankerung::ab, ab);
}

std::optional<Treffer> Muster::amAnfang(QStringView text) const
{
    return einTreffer(text, Verankerung::anfang);
}

std::optional<Treffer> Muster::ganz(QStringView text) const
{
    return einTreffer(text, Verankerung::ganz);
}

std::optional<Treffer> Muster::einTreffer(QStringView text, Verankerung verankerung, qsizetype ab) const
{
    if (!gueltig())
        return std::nullopt;
    // Declared before the matcher, which refers to it, and so destroyed after it. The `Treffer`
    // returned holds only offsets and needs neither.
    const icu::UnicodeString eingabe = IcuText::alias(text);
    auto matcher = matcherFuer(*m_d->muster, eingabe);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    bool gefunden = false;
    switch (verankerung) {
    case Verankerung::ab:
        // Searching starts at `ab`, but the text before it still counts: `\bkomma` from 1 in
        // "xkomma" finds nothing, and `^` does not match at `ab` > 0.
        gefunden = matcher->find(static_cast<int64_t>(ab), status);
        break;
    case Verankerung::anfang:
        gefunden = matcher->lookingAt(status);
        break;
    case Verankerung::ganz:
        // Not the same as a search whose end is checked afterwards: `a|ab` on "ab" would find just
        // "a" first, while `matches` backtracks to the whole text.
        gefunden = matcher->matches(status);
        break;
    }
    if (!gefunden || U_FAILURE(status))
        return std::nullopt;
    return trefferAus(*matcher);
}

void Muster::durchlaufen(QStringView text, const std::function<bool(const Treffer&)>& weiter) const
{
    if (!gueltig())
        return;
    const icu::UnicodeString eingabe = IcuText::alias(text);
    auto matcher = matcherFuer(*m_d->muster, eingabe);
    if (!matcher)
        return;
    // After an empty match ICU moves on by one character, so the loop ends: `x*` on "ab" matches
    // empty at 0, 1 and 2.
    while (matcher->find()) {
        if (!weiter(trefferAus(*matcher)))
            return;
    }
}

QList<Treffer> Muster::alle(QStringView text) const
{
    QList<Treffer> liste;
    durchlaufen(text, [&](const Treffer& t) {
        liste.append(t);
        return true;
    });
    return liste;
}

QString Muster::ersetzen(const QString& text, const QString& vorlage, qsizetype* anzahl) const
{
    // Set first, so that the early returns below report no replacements.
    if (anzahl)
        *anzahl = 0;
    if (!gueltig())
        return text;
    const icu::UnicodeString eingabe = IcuText::alias(text);
    auto matcher = matcherFuer(*m_d->muster, eingabe);
    if (!matcher)
        return text;
    const icu::UnicodeString ersatz = IcuText::alias(vorlage);
    icu::UnicodeString ergebnis;
    qsizetype ersetzt = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find()) {
        // Appends the text since the previous match, then the expanded template. What follows the
        // last match is added by `appendTail`.
        matcher->appendReplacement(ergebnis, ersatz, status);
        // A template that names a missing group, such as "$2" with one group, fails here; the
        // whole text comes back unchanged and the count stays 0.
        if (U_FAILURE(status))
            return text;
        ++ersetzt;
    }
    if (ersetzt == 0)
        return text;
    matcher->appendTail(ergebnis);
    if (anzahl)
        *anzahl = ersetzt;
    return IcuText::zuQString(ergebnis);
}

QString Muster::ersetzenWoertlich(const QString& text, const QString& ersatz, qsizetype* anzahl) const
{
    // Bypasses the template language, so "$1" in `ersatz` is inserted as those two characters.
    return ersetzenMit(
        text, [&](const Treffer&) { return ersatz; }, anzahl);
}

QString Muster::ersetzenMit(const QString& text, const std::function<QString(const Treffer&)>& ersatz,
                            qsizetype* anzahl) const
{
    QString ergebnis;
    qsizetype bisher = 0;
    qsizetype ersetzt = 0;
    durchlaufen(text, [&](const Treffer& t) {
        // `bisher` is the end of the previous match. Replacing "," by ";" in "a,b" copies "a",
        // adds ";", sets `bisher` to 2, and the tail adds "b".
        ergebnis += QStringView(text).mid(bisher, t.anfang() - bisher);
        ergebnis += ersatz(t);
        bisher = t.ende();
        ++ersetzt;
        return true;
    });
    if (anzahl)
        *anzahl = ersetzt;
    if (ersetzt == 0)
        return text;
    ergebnis += QStringView(text).mid(bisher);
    return ergebnis;
}

QString Muster::maskieren(QStringView woertlich)
{
    // The metacharacters of ICU patterns and of its [...] sets. ICU takes any other ASCII mark
    // after a backslash literally, so escaping one too many would do no harm; letters and digits
    // must never be escaped (\d, \b, \1 ...).
    static constexpr QStringView meta = u"\\*?+[](){}^$|./-&#~:!=<>,'\"@%`;";
    QString ergebnis;
    ergebnis.reserve(woertlich.size() + 8);
    for (const QChar c : woertlich) {
        if (meta.contains(c))
            ergebnis += u'\\';
        ergebnis += c;
    }
    return ergebnis;
}

QString Muster::vorlageMaskieren(QStringView woertlich)
{
    QString ergebnis;
    ergebnis.reserve(woertlich.size() + 4);
    for (const QChar c : woertlich) {
        // "5$" becomes "5\$". This is for templates given to `ersetzen`; `ersetzenWoertlich` would
        // insert the backslash too.
        if (c == u'\\' || c == u'$')
            ergebnis += u'\\';
        ergebnis += c;
    }
    return ergebnis;
}

std::shared_ptr<const Muster> Muster::gespeichert(const QString& quelle, Optionen optionen)
{
    // Rules are few, but a user may edit them all day long: the cache forgets everything once it
    // is full rather than grow without bound.
    static constexpr qsizetype grenze = 2048;
    static QMutex sperre;
    static QHash<QString, std::shared_ptr<const Muster>> speicher;

    // The flags belong to the key because the same source compiles differently with them. The
    // number holds digits only, so the separator ends it unambiguously.
    const QString schluessel = QString::number(optionen.toInt()) + u'\x1f' + quelle;
    {
        QMutexLocker lock(&sperre);
        if (auto it = speicher.constFind(schluessel); it != speicher.constEnd())
            return it.value();
    }
    // Compiled without the lock, so a slow pattern does not hold up other threads. Two threads may
    // compile the same one; the later insert replaces the earlier, and both results stay usable.
    // Patterns that fail to compile are cached as well.
    auto muster = std::make_shared<const Muster>(quelle, optionen);
    QMutexLocker lock(&sperre);
    if (speicher.size() >= grenze)
        speicher.clear();
    speicher.insert(schluessel, muster);
    return muster;
}
