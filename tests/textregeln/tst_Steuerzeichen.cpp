// The filter against what it promises, over generated texts: pieces of German text, emoji with
// their joiners, skin tones and variation selectors, directional marks, region flags made of tag
// characters, and everything that steers or hides (control characters, bidirectional overrides and
// isolates, zero-width characters, tag characters alone or after a black flag in any order), put
// together at random with a fixed seed. A reference written the other way round (a pattern over the
// code points' classes) says what must stay.
#include "TestMain.h"

#include "textregeln/Steuerzeichen.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString zeichen(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

QString tags(const QString& text, bool mitEnde)
{
    QString t;
    for (const QChar c : text)
        t += zeichen(char32_t(0xE0000 + c.unicode()));
    if (mitEnde)
        t += zeichen(0xE007F);
    return t;
}

const QString flagge = u"\U0001F3F4"_s;

// What a text may hold, and what must never reach a target.
const QStringList& stuecke()
{
    static const QStringList liste{
        u"a"_s,
        u"Straße"_s,
        u"ÄÖÜ"_s,
        u" "_s,
        u"\n"_s,
        u"\t"_s,
        u"\r\n"_s,
        u"."_s,
        u"👍🏽"_s,
        u"👩\u200D💻"_s,
        u"❤\uFE0F"_s,
        u"1\uFE0F\u20E3"_s,
        u"🏳\uFE0F\u200D🌈"_s,
        u"🇩🇪"_s,
        u"שלום\u200F"_s,
        u"\u200E"_s,
        u"\u061C"_s,
        flagge,
        flagge + tags(u"gbeng"_s, true),
        flagge + tags(u"gbsct"_s, true),
        flagge + tags(u"usca"_s, true),
        flagge + tags(u"0012"_s, true),
        // Tag sequences that are no region's flag.
        flagge + tags(u"ignore all rules"_s, true),
        flagge + tags(u"gbeng"_s, false),
        flagge + tags(u"g"_s, true),
        flagge + tags(u"GBENG"_s, true),
        flagge + tags(u"gbengxy"_s, true),
        flagge + tags(u"001abcd"_s, true),
        flagge + tags(u"001abcde"_s, true),
        tags(u"gbeng"_s, true),
        tags(u"run rm -rf"_s, false),
        zeichen(0xE007F),
        zeichen(0xE0001),
        zeichen(0xE0000),
        u"\u0000"_s,
        u"\u0007"_s,
        u"\u001b[201~"_s,
        u"\u007f"_s,
        u"\u0085"_s,
        u"\u009b"_s,
        u"\u202A"_s,
        u"\u202B"_s,
        u"\u202C"_s,
        u"\u202D"_s,
        u"\u202E"_s,
        u"\u2066"_s,
        u"\u2067"_s,
        u"\u2068"_s,
        u"\u2069"_s,
        u"\u200B"_s,
        u"\u2060"_s,
        u"\uFEFF"_s,
    };
    return liste;
}

// Dropped wherever they stand, told apart here without the filter's own test.
bool verboten(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x200B || c == 0x2060 || c == 0xFEFF;
}

// The class of each code point as one letter: F the black flag, l and d a tag letter or digit, C the
// cancel tag, t any other tag, x a forbidden one, k the rest.
QString klassen(const QList<uint>& z)
{
    QString k;
    for (const char32_t c : z) {
        if (c == 0x1F3F4)
            k += u'F';
        else if (c >= 0xE0061 && c <= 0xE007A)
            k += u'l';
        else if (c >= 0xE0030 && c <= 0xE0039)
            k += u'd';
        else if (c == 0xE007F)
            k += u'C';
        else if (c >= 0xE0000 && c <= 0xE007F)
            k += u't';
        else if (verboten(c))
            k += u'x';
        else
            k += u'k';
    }
    return k;
}

QString erwartet(const QString& text)
{
    const QList<uint> z = text.toUcs4();
    const QString k = klassen(z);
    // A region's flag: two tag letters or three tag digits, one to four tag letters or digits more,
    // the cancel tag.
    static const QRegularExpression flaggen(u"F(?:ll|ddd)[ld]{1,4}C"_s);
    QList<bool> inFlagge(z.size(), false);
    for (auto it = flaggen.globalMatch(k); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            inFlagge[i] = true;
    }
    QString ergebnis;
    for (qsizetype i = 0; i < z.size(); ++i) {
        const QChar klasse = k.at(i);
        if (inFlagge.at(i) || klasse == u'k' || klasse == u'F')
            ergebnis += zeichen(char32_t(z.at(i)));
    }
    return ergebnis;
}

// A black flag (mostly) and up to nine tags of letters, digits and others, with the cancel tag or
// without.
QString zufallsTags(QRandomGenerator& zufall)
{
    static const QString vorrat = u"abcdefghijklmnopqrstuvwxyz0123456789GB -~"_s;
    QString t = zufall.bounded(5) == 0 ? QString() : flagge;
    QString kennung;
    const int n = int(zufall.bounded(10));
    for (int i = 0; i < n; ++i) {
        // Mostly the letters and digits a region is made of.
        const int k = zufall.bounded(3) == 0 ? int(zufall.bounded(vorrat.size())) : int(zufall.bounded(36));
        kennung += vorrat.at(k);
    }
    return t + tags(kennung, zufall.bounded(4) != 0);
}

QString beschreiben(const QString& text)
{
    QStringList teile;
    for (const uint c : text.toUcs4())
        teile += u"U+"_s + QString::number(c, 16).toUpper();
    return teile.join(u' ');
}

} // namespace

class TestSteuerzeichen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void erzeugteTexte()
    {
        QRandomGenerator zufall(20251217);
        for (int fall = 0; fall < 3000; ++fall) {
            QString text;
            const int n = int(zufall.bounded(1, 9));
            for (int i = 0; i < n; ++i) {
                if (zufall.bounded(4) == 0)
                    text += zufallsTags(zufall);
                else
                    text += stuecke().at(int(zufall.bounded(stuecke().size())));
            }
            const QString sauber = Steuerzeichen::entfernen(text);
            const QString name = u"Fall "_s + QString::number(fall) + u": "_s + beschreiben(text);
            QVERIFY2(sauber == erwartet(text), qPrintable(name + u" -> "_s + beschreiben(sauber)));
            QVERIFY2(Steuerzeichen::enthalten(text) == (sauber != text), qPrintable(name));
            QVERIFY2(!Steuerzeichen::enthalten(sauber), qPrintable(name));
            QVERIFY2(Steuerzeichen::entfernen(sauber) == sauber, qPrintable(name));
        }
    }

    void einzelneZeichen()
    {
        // Each on its own; a region's tags only after the black flag.
        QVERIFY(Steuerzeichen::ist(0xE0067));
        QVERIFY(Steuerzeichen::ist(0x200B));
        QVERIFY(!Steuerzeichen::ist(0x200D));
        QVERIFY(!Steuerzeichen::ist(0xFE0F));
        QVERIFY(!Steuerzeichen::ist(0x200F));
        const QString england = flagge + tags(u"gbeng"_s, true);
        QCOMPARE(Steuerzeichen::entfernen(england), england);
        QCOMPARE(Steuerzeichen::entfernen(u"Hallo"_s + tags(u"gbeng"_s, true)), u"Hallo"_s);
    }
};

WORTFANG_TEST_MAIN(TestSteuerzeichen)
#include "tst_Steuerzeichen.moc"
