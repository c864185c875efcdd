/*
 * Maps case and composes characters through ICU, with plain ASCII taking a shortcut where the
 * result can't differ. The case functions wrap one ICU call each in a lambda and hand it to
 * abbilden, which manages the buffer and the error status. istNfc and nfc share one normaliser
 * instead. When ICU reports an error, text comes back unchanged.
 */
#include "textregeln/Schreibung.h"

#include "textregeln/Grapheme.h"
#include "textregeln/IcuText.h"
#include "textregeln/Zeichenklassen.h"

#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/ustring.h>

#include <functional>

namespace {

using Abbildung =
    std::function<int32_t(const char16_t* quelle, int32_t laenge, char16_t* ziel, int32_t platz, UErrorCode& status)>;

// Runs the mapping into a buffer with 8 spare units, which covers the usual small growth. Ten "ß"
// upper-cased need 20 units but get 18, so the mapping runs a second time.
QString abbilden(QStringView text, const Abbildung& abbildung)
{
    if (text.isEmpty())
        return {};
    const auto* quelle = reinterpret_cast<const char16_t*>(text.utf16());
    const auto laenge = static_cast<int32_t>(text.size());
    QString ergebnis(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t noetig = abbildung(quelle, laenge, reinterpret_cast<char16_t*>(ergebnis.data()),
                               static_cast<int32_t>(ergebnis.size()), status);
    // ICU returns the full length needed even on overflow, so the second run fits exactly. The
    // status must be reset first, because ICU functions do nothing when they are handed a failed
    // one.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        ergebnis.resize(noetig);
        status = U_ZERO_ERROR;
        noetig = abbildung(quelle, laenge, reinterpret_cast<char16_t*>(ergebnis.data()), noetig, status);
    }
    if (U_FAILURE(status))
        return text.toString();
    ergebnis.resize(noetig);
    return ergebnis;
}

bool nurAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ICU takes "" as the root locale, while a null pointer would select the default locale of the
// process. The pointer is valid only as long as the byte array.
const char* icuLocale(const QByteArray& locale)
{
    return locale.isEmpty() ? "" : locale.constData();
}

} // namespace

QString Schreibung::klein(QStringView text, const QByteArray& locale)
{
    // The shortcut needs an empty locale: under Turkish rules even the ASCII letter "I" has a
    // non-ASCII lower case.
    if (locale.isEmpty() && nurAscii(text))
        return text.toString().toLower();
    const char* loc = icuLocale(locale);
    return abbilden(text, [loc](const char16_t* q, int32_t n, char16_t* z, int32_t p, UErrorCode& s) {
        return icu::CaseMap::toLower(loc, 0, q, n, z, p, nullptr, s);
    });
}

QString Schreibung::gross(QStringView text, const QByteArray& locale)
{
    if (locale.isEmpty() && nurAscii(text))
        return text.toString().toUpper();
    const char* loc = icuLocale(locale);
    return abbilden(text, [loc](const char16_t* q, int32_t n, char16_t* z, int32_t p, UErrorCode& s) {
        return icu::CaseMap::toUpper(loc, 0, q, n, z, p, nullptr, s);
    });
}

QString Schreibung::falten(QStringView text)
{
    return abbilden(text, [](const char16_t* q, int32_t n, char16_t* z, int32_t p, UErrorCode& s) {
        return icu::CaseMap::fold(U_FOLD_CASE_DEFAULT, q, n, z, p, nullptr, s);
    });
}

QString Schreibung::titelZeichen(QStringView zeichen, const QByteArray& locale)
{
    const char* loc = icuLocale(locale);
    // The whole input is one segment; only its first character is titled, nothing is lowered.
    const uint32_t optionen = U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT;
    // No break iterator is needed, since the options make the whole input one segment. Without the
    // break adjustment ICU doesn't skip leading non-letters to find one to title.
    return abbilden(zeichen, [loc, optionen](const char16_t* q, int32_t n, char16_t* z, int32_t p, UErrorCode& s) {
        return icu::CaseMap::toTitle(loc, optionen, nullptr, q, n, z, p, nullptr, s);
    });
}

QString Schreibung::anfangGross(const QString& text)
{
    const QStringView erstes = Grapheme::erstes(text);
    if (erstes.isEmpty() || !Zeichenklassen::istKlein(erstes))
        return text;
    return gross(erstes) + QStringView(text).mid(erstes.size());
}

namespace {

const icu::Normalizer2* nfcNormalisierer()
{
    // Looked up once; ICU owns the instance, so it must not be deleted. A failed lookup leaves
    // nullptr, which both callers check.
    static const icu::Normalizer2* normalisierer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return normalisierer;
}

} // namespace

bool Schreibung::istNfc(QStringView text)
{
    const icu::Normalizer2* n = nfcNormalisierer();
    // ASCII is NFC by definition. Without a normaliser the answer is also true, matching nfc,
    // which then returns its input.
    if (!n || nurAscii(text))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const bool ja = n->isNormalized(IcuText::alias(text), status);
    return U_FAILURE(status) || ja;
}

QString Schreibung::nfc(const QString& text)
{
    const icu::Normalizer2* n = nfcNormalisierer();
    if (!n || nurAscii(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString quelle = IcuText::alias(text);
    // The quick check finds how far the text is surely composed; reaching the end spares the
    // conversion. "cafe" followed by a combining acute stops short of its 5 units and is composed
    // to 4.
    const int32_t fertig = n->spanQuickCheckYes(quelle, status);
    if (U_FAILURE(status) || fertig == quelle.length())
        return text;
    const icu::UnicodeString ergebnis = n->normalize(quelle, status);
    if (U_FAILURE(status))
        return text;
    return IcuText::zuQString(ergebnis);
}
