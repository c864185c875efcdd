/*
 * Checks how LogindDeckel reads the lid from a login1 manager object that the test itself serves
 * on the session bus. Each data row builds a Dienst first, which picks an object by the type of
 * the row's value and registers it, and only then the sensor that asks for it. A property that is
 * no bool, a bus name without an owner and a connection that was never opened must all come out as
 * an open lid.
 */
#include "TestMain.h"

#include "audio/linux/LogindDeckel.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QThread>

// Stand-ins for systemd-logind's manager object: just the property that matters, once as logind
// has it and once with a wrong type.
class FalschesLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(bool LidClosed MEMBER m_zu)
public:
    explicit FalschesLogin(bool zu)
        : m_zu(zu)
    {}

private:
    bool m_zu;
};

class KaputtesLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(QString LidClosed MEMBER m_text)
public:
    QString m_text = QStringLiteral("yes");
};

namespace {

// Serves the stand-in on its own connection and thread, so the blocking call of the sensor on
// the main thread gets its answer.
class Dienst {
public:
    explicit Dienst(const QVariant& wert)
    {
        m_kontext.moveToThread(&m_thread);
        m_thread.start();
        // Runs on m_thread, so the object created inside belongs to that thread and is served
        // there. The call blocks until the lambda is done, so m_bereit is final when the
        // constructor returns.
        QMetaObject::invokeMethod(
            &m_kontext,
            [this, wert] {
                if (wert.typeId() == QMetaType::Bool)
                    m_objekt = new FalschesLogin(wert.toBool());
                else
                    m_objekt = new KaputtesLogin;
                m_verbindung =
                    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("falsches-login"));
                // The object comes first, so whoever finds the name also finds the object behind
                // it. If that fails, the name is not requested at all.
                m_bereit = m_verbindung.registerObject(QStringLiteral("/org/freedesktop/login1"), m_objekt,
                                                       QDBusConnection::ExportAllProperties) &&
                           m_verbindung.registerService(QStringLiteral("org.freedesktop.login1"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~Dienst()
    {
        // The object is deleted on the thread it lives on, which needs the event loop still
        // running; quit() therefore comes later.
        QMetaObject::invokeMethod(
            &m_kontext,
            [this] {
                m_verbindung.unregisterService(QStringLiteral("org.freedesktop.login1"));
                m_verbindung.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
                delete m_objekt;
            },
            Qt::BlockingQueuedConnection);
        QDBusConnection::disconnectFromBus(QStringLiteral("falsches-login"));
        m_thread.quit();
        // A QThread must not be destroyed while it runs.
        m_thread.wait();
    }
    bool bereit() const { return m_bereit; }

private:
    QThread m_thread;
    QObject m_kontext;
    QObject* m_objekt = nullptr;
    QDBusConnection m_verbindung{QString()};
    bool m_bereit = false;
};

} // namespace

class TestLogindDeckel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs scripts/testumgebung.sh (a session bus)");
    }

    void deckel_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<bool>("geschlossen");
        QTest::addRow("zu") << QVariant(true) << true;
        QTest::addRow("offen") << QVariant(false) << false;
        // The string takes the other branch in Dienst and is served by KaputtesLogin; "yes" must
        // not count as closed.
        QTest::addRow("kein Wahrheitswert") << QVariant(QStringLiteral("yes")) << false;
    }

    void deckel()
    {
        QFETCH(QVariant, wert);
        QFETCH(bool, geschlossen);
        Dienst dienst(wert);
        QVERIFY(dienst.bereit());
        LogindDeckel sensor(QDBusConnection::sessionBus());
        QCOMPARE(sensor.geschlossen(), geschlossen);
    }

    void ohneLogindOffen()
    {
        // No Dienst is alive here, so the call finds nobody to answer it.
        LogindDeckel sensor(QDBusConnection::sessionBus());
        QVERIFY(!sensor.geschlossen());
        LogindDeckel ohneBus(QDBusConnection(QStringLiteral("gibt-es-nicht")));
        QVERIFY(!ohneBus.geschlossen());
    }
};

WORTFANG_TEST_MAIN(TestLogindDeckel)
#include "tst_LogindDeckel.moc"
