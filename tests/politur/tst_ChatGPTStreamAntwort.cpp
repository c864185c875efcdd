/*
 * Feeds the lines of a reply stream, one by one, to a fresh ChatGPTStreamAntwort for each data
 * row, and compares the outcome with the text or error the row expects. Rows build their events
 * with KIDienstAntworten and split them into lines, or spell raw lines out where the input is
 * malformed or unusual. A second test takes text from response objects directly, without a stream.
 */
#include "KIDienstAntworten.h"
#include "TestMain.h"

#include "politur/ChatGPTStreamAntwort.h"

using namespace Qt::StringLiterals;
namespace K = KIDienstAntworten;
using Fehler = ChatGPTStreamAntwort::Fehler;
using Endtext = tl::expected<QString, Fehler>;

// The macro takes one argument, so it needs the alias: the comma in tl::expected<QString, Fehler>
// would split it in two.
Q_DECLARE_METATYPE(Endtext)

namespace {

// The "data:" lines of events as the client hands them over, without their terminators.
QStringList zeilen(const QList<QByteArray>& ereignisse)
{
    QStringList liste;
    // An event's closing blank line stays in the list: "data: [DONE]\n\n" yields that line and two
    // empty strings, so the parser must put up with empty lines.
    for (const QByteArray& e : ereignisse)
        liste += QString::fromUtf8(e).split(u'\n');
    return liste;
}

} // namespace

// Which events carry text, which end the reply, which spoil it, and which source of text wins.
class TestChatGPTStreamAntwort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ereignisse_data()
    {
        QTest::addColumn<QStringList>("eingabe");
        QTest::addColumn<Endtext>("ergebnis");
        QTest::addRow("Deltas ohne Ausgabe im Abschluss")
            << zeilen({K::delta(u"Hallo "_s), K::delta(u"Welt."_s), K::abgeschlossen(QString())})
            << Endtext(u"Hallo Welt."_s);
        // Index 1 arrives before index 0; joined in order of arrival, the text would be
        // "Welt.Hallo ".
        QTest::addRow("fertige Elemente nach Index")
            << zeilen({K::elementFertig(1, u"Welt."_s), K::elementFertig(0, u"Hallo "_s), K::abgeschlossen(QString())})
            << Endtext(u"Hallo Welt."_s);
        // All three sources differ here, so the result shows which one was used: the text in the
        // closing event beats both the finished element and the delta.
        QTest::addRow("Volltext gewinnt")
            << zeilen({K::delta(u"Hallo"_s), K::elementFertig(0, u"Hallo Welt"_s), K::abgeschlossen(u"Grüß Gott."_s)})
            << Endtext(u"Grüß Gott."_s);
        QTest::addRow("DONE ohne Abschluss")
            << zeilen({K::delta(u"Hallo"_s), "data: [DONE]\n\n"}) << Endtext(tl::unexpected(Fehler::unvollstaendig));
        QTest::addRow("DONE mit Leerzeichen nach Abschluss")
            << zeilen({K::abgeschlossen(u"Hallo."_s), "data:   [DONE]  \n\n"}) << Endtext(u"Hallo."_s);
        QTest::addRow("Status incomplete")
            << zeilen({K::delta(u"Hallo"_s), K::abgeschlossen(u"Hallo"_s, u"incomplete"_s)})
            << Endtext(tl::unexpected(Fehler::unvollstaendig));
        QTest::addRow("incomplete-Ereignis") << zeilen({K::ereignis({{u"type"_s, u"response.incomplete"_s}})})
                                             << Endtext(tl::unexpected(Fehler::unvollstaendig));
        QTest::addRow("Fehler nach Text") << zeilen({K::delta(u"Hallo"_s), K::ereignis({{u"type"_s, u"error"_s}})})
                                          << Endtext(tl::unexpected(Fehler::abgelehnt));
        QTest::addRow("failed") << zeilen({K::ereignis({{u"type"_s, u"response.failed"_s}})})
                                << Endtext(tl::unexpected(Fehler::abgelehnt));
        QTest::addRow("nur Leerraum") << zeilen({K::delta(u" \n "_s), K::abgeschlossen(QString())})
                                      << Endtext(tl::unexpected(Fehler::leer));
        // None of the seven leading lines may report an error, as the first error ends the row
        // before "Hallo" is read.
        QTest::addRow("kein JSON und fremde Zeilen")
            << QStringList{u": keep-alive"_s, u"data: {kaputt"_s, u"data: [1,2]"_s, u"data: {\"type\":7}"_s,
                           u"event: x"_s,     QString(),          u"DATA: {}"_s} +
                   zeilen({K::delta(u"Hallo"_s), K::abgeschlossen(QString())})
            << Endtext(u"Hallo"_s);
        QTest::addRow("Ende ohne Abschluss")
            << zeilen({K::delta(u"Hallo"_s)}) << Endtext(tl::unexpected(Fehler::unvollstaendig));
        QTest::addRow("Ablehnungsteil zählt nicht")
            << QStringList{u"data: {\"type\":\"response.completed\",\"response\":{\"status\":\"completed\",\"output\":"
                           u"[{\"type\":\"message\",\"content\":[{\"type\":\"refusal\",\"refusal\":\"nein\"},"
                           u"{\"type\":\"output_text\",\"text\":\"Ja.\"}]}]}}"_s}
            << Endtext(u"Ja."_s);
        // The closing event carries no text, and the late delta must not fill the gap, hence leer
        // and not "spät".
        QTest::addRow("Deltas nach Abschluss zählen nicht")
            << zeilen({K::abgeschlossen(QString()), K::delta(u"spät"_s)}) << Endtext(tl::unexpected(Fehler::leer));
    }

    void ereignisse()
    {
        QFETCH(QStringList, eingabe);
        QFETCH(Endtext, ergebnis);
        ChatGPTStreamAntwort antwort;
        for (const QString& zeile : eingabe) {
            // An error ends the row at once: later lines are not fed and endtext() is not asked. A
            // row that expects text fails here, since an error never equals a value.
            if (const auto fehler = antwort.zeileVerarbeiten(zeile)) {
                QCOMPARE(Endtext(tl::unexpected(*fehler)), ergebnis);
                return;
            }
        }
        // Reached only if no line reported an error; what is still missing at the end of input has
        // to show here.
        QCOMPARE(antwort.endtext(), ergebnis);
    }

    void ausgabeText()
    {
        // A missing response, a missing output and an output that is no array all give nullopt,
        // not an empty string.
        QCOMPARE(ChatGPTStreamAntwort::ausgabeText(std::nullopt), std::nullopt);
        QCOMPARE(ChatGPTStreamAntwort::ausgabeText(QJsonObject()), std::nullopt);
        QCOMPARE(ChatGPTStreamAntwort::ausgabeText(QJsonObject{{u"output"_s, u"x"_s}}), std::nullopt);
        // The texts of several messages are joined without a separator and untrimmed: " a" and "b
        // " make " ab ".
        const QJsonObject zwei{{u"output"_s, QJsonArray{K::nachrichtElement(u" a"_s), K::nachrichtElement(u"b "_s)}}};
        QCOMPARE(ChatGPTStreamAntwort::ausgabeText(zwei), std::optional(u" ab "_s));
    }
};

WORTFANG_TEST_MAIN(TestChatGPTStreamAntwort)
#include "tst_ChatGPTStreamAntwort.moc"
