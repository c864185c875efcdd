// The rule road on German prose that nobody here wrote (see Prosakorpus.h): each sentence as a
// recogniser delivers it, with its marks spoken, without them, and all in lower case, through the
// rule-based polish of the message and the e-mail mode. No word may be lost, no spoken mark may
// stay a word, a sentence with its marks spoken and its capitals as written must come back as
// written, and no saying may come back laid out as a letter.
//
// WORTFANG_KORPUS_AUSGABE=<file> writes every input and output there, one per line, so that two
// versions of the rules can be compared line by line.

#include "Prosakorpus.h"
#include "TestMain.h"

#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Textnormalisierung.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString de = u"de-DE"_s;

enum class Modus { nachricht, mail, mailPerSie };

// What the polish gives without a language model, as the on-device route composes it.
QString regelweg(const QString& text, Modus modus)
{
    if (modus == Modus::nachricht)
        return PoliturNachbereitung::miniPoliturSaetze(text, de);
    return PoliturNachbereitung::hoeflichkeitsformGross(PoliturNachbereitung::miniPolitur(text, de),
                                                        modus == Modus::mailPerSie);
}

struct Fall {
    QString quelle;
    QString original;
    QString variante;
    Modus modus;
    QString eingabe;
    QString ausgabe;
};

QString name(Modus modus)
{
    switch (modus) {
    case Modus::nachricht:
        return u"nachricht"_s;
    case Modus::mail:
        return u"mail"_s;
    case Modus::mailPerSie:
        return u"mail-sie"_s;
    }
    return QString();
}

QString zeile(const QString& text)
{
    return QString(text).replace(u'\n', u'⏎');
}

// The words of `original` that `ausgabe` lacks, counted: a word said twice must come back twice.
QStringList fehlendeWoerter(const QString& original, const QString& ausgabe)
{
    QHash<QString, int> vorrat;
    for (const QString& w : Textnormalisierung::woerter(ausgabe).split(u' ', Qt::SkipEmptyParts))
        ++vorrat[w];
    QStringList fehlend;
    for (const QString& w : Textnormalisierung::woerter(original).split(u' ', Qt::SkipEmptyParts)) {
        if (vorrat.value(w) > 0)
            --vorrat[w];
        else
            fehlend.append(w);
    }
    return fehlend;
}

// Sentences where the spoken "Komma" after an article stays the noun, as it may: "dem Komma der
// warten kann" could be "the comma of …" as well as "him who can wait"; so could "ein Komma der Safe".
const QStringList& mehrdeutigeKommas()
{
    static const QStringList liste{u"Alles kommt zu dem, der warten kann."_s,
                                   u"Dabei stürzt das Bankgebäude ein, der Safe bleibt heil."_s};
    return liste;
}

const QStringList& gesprocheneWoerter()
{
    static const QStringList liste{u"komma"_s,          u"punkt"_s,       u"fragezeichen"_s,
                                   u"ausrufezeichen"_s, u"doppelpunkt"_s, u"semikolon"_s};
    return liste;
}

} // namespace

class TestProsakorpus : public QObject {
    Q_OBJECT

    QList<Fall> m_faelle;

    void melden(const QStringList& fehler, const char* was)
    {
        for (const QString& f : fehler)
            qWarning().noquote() << f;
        QVERIFY2(fehler.isEmpty(), qPrintable(u"%1 Fälle: %2"_s.arg(fehler.size()).arg(QLatin1StringView(was))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QList<Prosakorpus::Satz> saetze = Prosakorpus::saetze();
        if (saetze.isEmpty())
            QSKIP("fortunes-de is not installed (scripts/einrichten.sh installs it)");
        // The package holds several hundred usable sentences; far fewer means the cutting broke.
        QVERIFY2(saetze.size() >= 500, qPrintable(QString::number(saetze.size())));
        for (const Prosakorpus::Satz& s : saetze) {
            const QList<std::pair<QString, QString>> varianten{
                {u"gesprochen"_s, Prosakorpus::gesprochen(s.text)},
                {u"gesprochen-klein"_s, Prosakorpus::klein(Prosakorpus::gesprochen(s.text))},
                {u"ohne-zeichen"_s, Prosakorpus::ohneZeichen(s.text)},
                {u"ohne-zeichen-klein"_s, Prosakorpus::klein(Prosakorpus::ohneZeichen(s.text))},
            };
            for (const auto& [variante, eingabe] : varianten) {
                for (const Modus modus : {Modus::nachricht, Modus::mail, Modus::mailPerSie})
                    m_faelle.append(Fall{s.quelle, s.text, variante, modus, eingabe, regelweg(eingabe, modus)});
            }
        }
        qInfo("%lld Sätze, %lld Fälle", qlonglong(saetze.size()), qlonglong(m_faelle.size()));

        const QString ausgabe = qEnvironmentVariable("WORTFANG_KORPUS_AUSGABE");
        if (!ausgabe.isEmpty()) {
            QFile datei(ausgabe);
            QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (const Fall& f : std::as_const(m_faelle)) {
                datei.write(
                    u"%1\t%2\t%3\t%4\t%5\t%6\n"_s
                        .arg(f.quelle, f.variante, name(f.modus), f.original, zeile(f.eingabe), zeile(f.ausgabe))
                        .toUtf8());
            }
        }
    }

    void keinWortVerloren()
    {
        QStringList fehler;
        for (const Fall& f : std::as_const(m_faelle)) {
            const QStringList fehlend = fehlendeWoerter(f.original, f.ausgabe);
            if (!fehlend.isEmpty())
                fehler.append(u"%1 %2: „%3“ -> „%4“ ohne %5"_s.arg(f.variante, name(f.modus), f.eingabe,
                                                                   zeile(f.ausgabe), fehlend.join(u", ")));
        }
        melden(fehler, "Wort verloren");
    }

    // Every mark the speaker said becomes a mark, also when the recogniser wrote every word in lower
    // case: no sentence holds these words.
    void keinGesprochenesZeichenBleibt()
    {
        QStringList fehler;
        for (const Fall& f : std::as_const(m_faelle)) {
            if (!f.variante.startsWith(u"gesprochen") || mehrdeutigeKommas().contains(f.original))
                continue;
            const QStringList woerter = Textnormalisierung::woerter(f.ausgabe).split(u' ');
            for (const QString& w : gesprocheneWoerter()) {
                if (woerter.contains(w)) {
                    fehler.append(u"%1 %2: „%3“ -> „%4“"_s.arg(f.variante, name(f.modus), f.eingabe, zeile(f.ausgabe)));
                    break;
                }
            }
        }
        melden(fehler, "gesprochenes Zeichen als Wort");
    }

    // With its marks spoken and its capitals as written, a sentence comes back exactly as written,
    // in a message and in an e-mail. (Under the formal address a possessive before a noun takes its
    // capital, "ihr Team" -> "Ihr Team", as the formal-address rule intends.)
    void genauWieGeschrieben()
    {
        QStringList fehler;
        int alle = 0;
        int genau = 0;
        for (const Fall& f : std::as_const(m_faelle)) {
            if (f.variante != u"gesprochen" || f.modus == Modus::mailPerSie)
                continue;
            ++alle;
            if (f.ausgabe == f.original)
                ++genau;
            else if (!mehrdeutigeKommas().contains(f.original))
                fehler.append(u"%1: „%2“ -> „%3“"_s.arg(name(f.modus), f.eingabe, zeile(f.ausgabe)));
        }
        qInfo("genau wie geschrieben: %d von %d", genau, alle);
        melden(fehler, "anders als geschrieben");
    }

    // None of these sentences is a letter: none may come back with a salutation line, as long as
    // it does not begin with a greeting word of its own ("Hallo, …").
    void keineAnredeAusProsa()
    {
        static const QStringList gruesse{u"hallo"_s, u"hi"_s, u"hey"_s, u"moin"_s, u"servus"_s};
        QStringList fehler;
        for (const Fall& f : std::as_const(m_faelle)) {
            const QString erstes = Textnormalisierung::woerter(f.original).section(u' ', 0, 0);
            if (f.modus != Modus::nachricht && !gruesse.contains(erstes) && f.ausgabe.contains(u"\n\n"))
                fehler.append(u"%1 %2: „%3“ -> „%4“"_s.arg(f.variante, name(f.modus), f.eingabe, zeile(f.ausgabe)));
        }
        melden(fehler, "Anrede aus einem Satz");
    }
};

WORTFANG_TEST_MAIN(TestProsakorpus)
#include "tst_Prosakorpus.moc"
