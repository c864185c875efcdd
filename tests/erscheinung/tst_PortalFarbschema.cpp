#include "TestMain.h"

#include "erscheinung/Erscheinungsbild.h"
#include "erscheinung/linux/PortalFarbschema.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

// Runs on a private session bus that can start no services; the portal is played by a second
// connection of this process, so every call is a real round trip through the bus.
namespace {

const QString dienst = QStringLiteral("org.freedesktop.portal.Desktop");
const QString pfad = QStringLiteral("/org/freedesktop/portal/desktop");
const QString bereich = QStringLiteral("org.freedesktop.appearance");
const QString schluessel = QStringLiteral("color-scheme");

using Schema = FarbschemaQuelle::Farbschema;

} // namespace

// Needed to carry the scheme through the test table's column. It stands outside the unnamed
// namespace because the macro specialises a global Qt template.
Q_DECLARE_METATYPE(FarbschemaQuelle::Farbschema)

class FalschesPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The raw number on the bus: the tests expect 1 to mean dark, 2 light, and 0 or an unknown
    // number no preference.
    uint schema = 0;
    bool verschachtelt = true; // older portals wrap the value in a second variant
    bool kennt = true;

public Q_SLOTS:
    QDBusVariant Read(const QString& ns, const QString& key)
    {
        if (!kennt || ns != bereich || key != schluessel) {
            // This marks the call as answered, so the empty value returned below is not sent as a
            // second reply.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        // The setting travels as an unsigned integer. For schema 1 the caller gets a variant
        // holding 1, or a variant holding a variant holding 1.
        const QVariant innen = QVariant::fromValue(schema);
        return verschachtelt ? QDBusVariant(QVariant::fromValue(QDBusVariant(innen))) : QDBusVariant(innen);
    }

Q_SIGNALS:
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
};

class TestPortalFarbschema : public QObject {
    Q_OBJECT

    QDBusConnection m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    FalschesPortal m_portal;

    // Sends the signal without touching m_portal.schema: a source that asked again with Read would
    // still get the old value, so the tests see whether the signal's own value is used.
    void melden(const QString& ns, const QString& key, const QVariant& wert)
    {
        Q_EMIT m_portal.SettingChanged(ns, key, QDBusVariant(wert));
    }

    static void palette(const QColor& fenster)
    {
        QPalette p = QGuiApplication::palette();
        p.setColor(QPalette::Window, fenster);
        QGuiApplication::setPalette(p);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The object is registered before the name, so whoever finds the service also finds its
        // Read.
        QVERIFY(m_portalBus.isConnected());
        QVERIFY(m_portalBus.registerObject(pfad, &m_portal,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(m_portalBus.registerService(dienst));
    }

    void init()
    {
        m_portal.schema = 0;
        m_portal.verschachtelt = true;
        m_portal.kennt = true;
        palette(Qt::white);
    }

    void liestDenWert_data()
    {
        QTest::addColumn<uint>("wert");
        QTest::addColumn<bool>("verschachtelt");
        QTest::addColumn<Schema>("schema");
        QTest::addRow("dunkel, doppelt verpackt") << 1u << true << Schema::dunkel;
        QTest::addRow("hell, einfach verpackt") << 2u << false << Schema::hell;
        QTest::addRow("keine Vorgabe") << 0u << true << Schema::keineVorgabe;
        QTest::addRow("unbekannter Wert") << 7u << false << Schema::keineVorgabe;
    }
    void liestDenWert()
    {
        QFETCH(uint, wert);
        QFETCH(bool, verschachtelt);
        QFETCH(Schema, schema);
        m_portal.schema = wert;
        m_portal.verschachtelt = verschachtelt;
        PortalFarbschema quelle;
        // The portal's slot runs in this same thread and can answer only when the event loop
        // turns, which the retry does while it polls.
        QTRY_COMPARE(quelle.aktuell(), std::optional(schema));
    }

    void ohneEinstellungKeineAntwort()
    {
        m_portal.kennt = false;
        PortalFarbschema quelle;
        QSignalSpy geaendert(&quelle, &FarbschemaQuelle::geaendert);
        // There is no change to wait for, so a fixed time gives the error reply its chance to
        // arrive.
        QTest::qWait(300);
        QVERIFY(!quelle.aktuell());
        QCOMPARE(geaendert.size(), 0);
    }

    void folgtDemWechselUndKipptDasErscheinungsbild()
    {
        m_portal.schema = 2;
        auto* quelle = new PortalFarbschema;
        // Attached before the event loop runs, so the first answer is counted; it is the single
        // change expected further down.
        QSignalSpy quelleGeaendert(quelle, &FarbschemaQuelle::geaendert);
        Erscheinungsbild bild{std::unique_ptr<FarbschemaQuelle>(quelle)};
        QSignalSpy gekippt(&bild, &Erscheinungsbild::geaendert);
        QTRY_COMPARE(quelle->aktuell(), std::optional(Schema::hell));
        QCOMPARE(bild.aktuell(), Erscheinung::hell);

        // Other settings pass by.
        melden(QStringLiteral("org.gnome.desktop.interface"), schluessel, QVariant::fromValue(1u));
        // Right namespace, wrong key; the signal before had the right key in a wrong namespace.
        // Both carry 1, so taking either would turn the appearance dark.
        melden(bereich, QStringLiteral("accent-color"), QVariant::fromValue(1u));
        QTest::qWait(200);
        QCOMPARE(quelleGeaendert.size(), 1);

        melden(bereich, schluessel, QVariant::fromValue(1u));
        QTRY_COMPARE(bild.aktuell(), Erscheinung::dunkel);
        QCOMPARE(gekippt.size(), 1);
        QCOMPARE(gekippt.at(0).at(0).value<Erscheinung>(), Erscheinung::dunkel);

        // No preference: the palette decides, light here; a dark palette then flips it.
        melden(bereich, schluessel, QVariant::fromValue(0u));
        QTRY_COMPARE(bild.aktuell(), Erscheinung::hell);
        palette(QColor(30, 30, 30));
        QTRY_COMPARE(bild.aktuell(), Erscheinung::dunkel);
        // Dark by signal, light by the white palette, dark by the dark palette. The first answer,
        // light on a light palette, flipped nothing.
        QCOMPARE(gekippt.size(), 3);
    }

    void ohnePortalBleibtEsBeiDerPalette()
    {
        m_portalBus.unregisterService(dienst);
        palette(QColor(20, 20, 20));
        auto* quelle = new PortalFarbschema;
        Erscheinungsbild bild{std::unique_ptr<FarbschemaQuelle>(quelle)};
        QTest::qWait(300);
        QVERIFY(!quelle->aktuell());
        QCOMPARE(bild.aktuell(), Erscheinung::dunkel);
        // init() does not restore the name, so it is taken back here for what runs later.
        m_portalBus.registerService(dienst);
    }

    void wertformen()
    {
        // Text "1" and true could both be converted to the number 1; they must give no answer, so
        // the type counts and not just the convertible value. A signed 1 inside a variant is
        // accepted below.
        QCOMPARE(PortalFarbschema::ausWert(QVariant::fromValue(QStringLiteral("1"))), std::nullopt);
        QCOMPARE(PortalFarbschema::ausWert(QVariant(true)), std::nullopt);
        QCOMPARE(PortalFarbschema::ausWert(QVariant()), std::nullopt);
        QCOMPARE(PortalFarbschema::ausWert(QVariant::fromValue(QDBusVariant(QVariant(int(1))))),
                 std::optional(Schema::dunkel));
    }
};

WORTFANG_TEST_GUI_MAIN(TestPortalFarbschema)
#include "tst_PortalFarbschema.moc"
