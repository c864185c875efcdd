#include "TestMain.h"
#include "TestUhr.h"

#include "grund/GeteilterLauf.h"

#include <QCoroTask>
#include <QStringList>

using namespace std::chrono_literals;

namespace {

// Work that takes a second of the test clock and counts how often it ran.
QCoro::Task<QStringList> langsam(Uhr* uhr, int* laeufe)
{
    ++*laeufe;
    const int nummer = *laeufe;
    co_await schlafen(*uhr, 1000ms, Abbruch());
    co_return QStringList{QStringLiteral("lauf"), QString::number(nummer)};
}

void nebenher(QCoro::Task<QStringList> lauf, std::optional<QStringList>* ziel)
{
    [](QCoro::Task<QStringList> l, std::optional<QStringList>* z) -> QCoro::Task<> { *z = co_await l; }(std::move(lauf),
                                                                                                        ziel);
}

} // namespace

// Callers that arrive while the shared work runs wait for it and each get the whole result; the
// next caller after it ended starts it anew.
class TestGeteilterLauf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void einLaufFuerAlleWartenden()
    {
        TestUhr uhr;
        Uhr* u = &uhr;
        int laeufe = 0;
        int* l = &laeufe;
        GeteilterLauf<QStringList> lauf;
        const auto arbeit = [u, l] { return langsam(u, l); };

        std::optional<QStringList> a, b, c;
        nebenher(lauf.teilen(arbeit), &a);
        QVERIFY(lauf.laeuft());
        nebenher(lauf.teilen(arbeit), &b);
        nebenher(lauf.teilen(arbeit), &c);
        uhr.vorspulen(1000ms);
        QTRY_VERIFY(a && b && c);
        QCOMPARE(laeufe, 1);
        // Each waiter has the whole value, not what another one left of it.
        const QStringList erster{QStringLiteral("lauf"), QStringLiteral("1")};
        QCOMPARE(*a, erster);
        QCOMPARE(*b, erster);
        QCOMPARE(*c, erster);
        QVERIFY(!lauf.laeuft());

        a.reset();
        nebenher(lauf.teilen(arbeit), &a);
        uhr.vorspulen(1000ms);
        QTRY_VERIFY(a);
        QCOMPARE(laeufe, 2);
        QCOMPARE(a->last(), QStringLiteral("2"));
    }
};

WORTFANG_TEST_MAIN(TestGeteilterLauf)
#include "tst_GeteilterLauf.moc"
