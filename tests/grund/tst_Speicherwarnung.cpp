// What the user hears about their stored data: each kind once per run, what came before the
// receiver handed over when it is installed, and always on the receiver's thread.
#include "TestMain.h"

#include "grund/Speicherwarnung.h"

#include <QThread>

using Art = Speicherwarnung::Art;

// Every test builds its own Speicherwarnung and collects what arrives in m_empfangen. Delivery is
// queued, so a test has to run the event loop before it looks at the list.
class TestSpeicherwarnung : public QObject {
    Q_OBJECT

    struct Empfang {
        QString text;
        QThread* faden = nullptr;
    };
    QList<Empfang> m_empfangen;

    void empfangen(Speicherwarnung& w)
    {
        // The list is filled without a lock, which holds only because the lambda runs on the
        // thread of `this`. The thread noted with each text lets a test check that.
        w.empfangen(this, [this](const QString& text) { m_empfangen.append({text, QThread::currentThread()}); });
    }

private Q_SLOTS:
    void init() { m_empfangen.clear(); }

    void jedeArtEinmal()
    {
        Speicherwarnung w;
        // Before a receiver: kept for it.
        w.melden(Art::einstellungenBeiseite, QStringLiteral("beiseite"));
        // Same kind, different text: the first text wins and this one is dropped.
        w.melden(Art::einstellungenBeiseite, QStringLiteral("beiseite, zum zweiten"));
        empfangen(w);
        QVERIFY(m_empfangen.isEmpty()); // queued, never inside the call
        w.melden(Art::verlaufNichtGesichert, QStringLiteral("Verlauf 1"));
        w.melden(Art::verlaufNichtGesichert, QStringLiteral("Verlauf 2"));
        w.melden(Art::einstellungenNichtGesichert, QStringLiteral("Einstellungen"));
        QCoreApplication::processEvents();
        QStringList texte;
        for (const Empfang& e : std::as_const(m_empfangen))
            texte.append(e.text);
        QCOMPARE(texte, (QStringList{QStringLiteral("beiseite"), QStringLiteral("Verlauf 1"),
                                     QStringLiteral("Einstellungen")}));
        // Five reports of three kinds leave three entries, the one from before the receiver
        // included.
        QCOMPARE(w.gemeldet().size(), 3);
        QVERIFY(w.gemeldet().first() == std::make_pair(Art::einstellungenBeiseite, QStringLiteral("beiseite")));
    }

    void vonEinemSchreibfadenZumEmpfaenger()
    {
        Speicherwarnung w;
        empfangen(w);
        QThread* schreiber = QThread::create([&w] { w.melden(Art::verlaufNichtGesichert, QStringLiteral("voll")); });
        schreiber->start();
        // Waiting here blocks this thread without running its events, so the text can only arrive
        // in the QTRY_COMPARE below, which keeps processing events until the size is 1.
        QVERIFY(schreiber->wait(10000));
        delete schreiber;
        QTRY_COMPARE(m_empfangen.size(), 1);
        QCOMPARE(m_empfangen.first().text, QStringLiteral("voll"));
        QCOMPARE(m_empfangen.first().faden, QThread::currentThread());
    }
};

WORTFANG_TEST_MAIN(TestSpeicherwarnung)
#include "tst_Speicherwarnung.moc"
