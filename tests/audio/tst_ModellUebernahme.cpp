// A model file the user brings: taken only as the model its checksum names, copied into place in
// one step and noted as checked; anything else leaves every target as it was and no part file.
#include "OhneDateiSonderrechte.h"
#include "TestMain.h"

#include "audio/ModellDownload.h"
#include "audio/ModellUebernahme.h"
#include "audio/PruefVermerk.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Art = ModellUebernahme::Fehler::Art;

Q_DECLARE_METATYPE(std::optional<Art>)

namespace {

const QByteArray sprachmodell = QByteArray(200000, 's') + QByteArrayLiteral("base");
const QByteArray whisperModell = QByteArray(300000, 'w') + QByteArrayLiteral("small");
const QByteArray altesModell = QByteArrayLiteral("das Modell, das schon da war");

QByteArray sha1Von(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex();
}

bool schreiben(const QString& pfad, const QByteArray& daten)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(daten) == daten.size();
}

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestModellUebernahme : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_ordner;

    QString pfad(const QString& name) const { return m_ordner->filePath(name); }
    // The speech model in its folder (with an older file already there), and a Whisper model whose
    // folder does not exist yet.
    QList<ModellUebernahme::Ziel> ziele() const
    {
        return {{pfad(QStringLiteral("Spracherkennung/ggml-base.bin")), sha1Von(sprachmodell), sprachmodell.size()},
                {pfad(QStringLiteral("Modelle/models/small/ggml-small.bin")), sha1Von(whisperModell),
                 whisperModell.size()}};
    }
    void keineTeile() const
    {
        for (const ModellUebernahme::Ziel& z : ziele())
            QVERIFY2(!QFile::exists(z.datei + QStringLiteral(".part")), qPrintable(z.datei));
    }

private Q_SLOTS:
    void init()
    {
        m_ordner = std::make_unique<QTemporaryDir>();
        QVERIFY(schreiben(ziele().first().datei, altesModell));
    }

    void uebernehmen_data()
    {
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<int>("ziel");
        QTest::addColumn<std::optional<Art>>("fehler");
        QTest::addRow("das Sprachmodell") << "sprachmodell" << 0 << std::optional<Art>();
        QTest::addRow("ein Whisper-Modell, Ordner neu") << "whisper" << 1 << std::optional<Art>();
        QTest::addRow("eine andere Datei") << "fremd" << -1 << std::optional(Art::unbekannt);
        QTest::addRow("viel größer als jedes Modell") << "riesig" << -1 << std::optional(Art::unbekannt);
        QTest::addRow("fehlt") << "fehlt" << -1 << std::optional(Art::nichtLesbar);
        QTest::addRow("ein Ordner") << "ordner" << -1 << std::optional(Art::nichtLesbar);
    }
    void uebernehmen()
    {
        QFETCH(QString, quelle);
        QFETCH(int, ziel);
        QFETCH(std::optional<Art>, fehler);
        const QString datei = pfad(QStringLiteral("mitgebracht/") + quelle + QStringLiteral(".bin"));
        if (quelle == u"sprachmodell")
            QVERIFY(schreiben(datei, sprachmodell));
        else if (quelle == u"whisper")
            QVERIFY(schreiben(datei, whisperModell));
        else if (quelle == u"fremd")
            QVERIFY(schreiben(datei, QByteArray(200004, 'x')));
        else if (quelle == u"ordner")
            QVERIFY(QDir().mkpath(datei));
        else if (quelle == u"riesig") {
            // Sparse: reading it would take long, so the refusal before reading shows.
            QVERIFY(schreiben(datei, QByteArray()));
            QFile f(datei);
            QVERIFY(f.resize(ModellDownload::hoechstens(whisperModell.size()) + 1));
        }

        const auto r = ModellUebernahme::uebernehmen(datei, ziele());
        keineTeile();
        if (fehler) {
            QVERIFY(!r);
            QCOMPARE(r.error().art, *fehler);
            QVERIFY(!r.error().text.isEmpty());
            // Nothing was replaced or added.
            QCOMPARE(lesen(ziele().at(0).datei), altesModell);
            QVERIFY(!QFile::exists(ziele().at(1).datei));
            return;
        }
        QVERIFY(r);
        QCOMPARE(*r, ziel);
        const ModellUebernahme::Ziel z = ziele().at(ziel);
        QCOMPARE(sha1Von(lesen(z.datei)), z.sha1);
        // Noted as checked: the recogniser need not read it again.
        QVERIFY(PruefVermerk::stimmt(z.datei, z.sha1));
        QVERIFY(QFile::exists(PruefVermerk::datei(z.datei)));
        // The file the user brought stays where it was.
        QVERIFY(QFile::exists(datei));
        QCOMPARE(QFile(z.datei).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // The model already in its own place is only noted.
    void schonAnSeinemPlatz()
    {
        const QString ort = ziele().first().datei;
        QVERIFY(schreiben(ort, sprachmodell));
        const auto r = QCoro::waitFor(ModellUebernahme::uebernehmenImHintergrund(ort, ziele()));
        QVERIFY(r);
        QCOMPARE(*r, 0);
        QCOMPARE(lesen(ort), sprachmodell);
        QVERIFY(QFile::exists(PruefVermerk::datei(ort)));
        keineTeile();
    }

    // Last: gives up root's file overrides for the rest of the run.
    void zielNichtSchreibbar()
    {
        const QString datei = pfad(QStringLiteral("mitgebracht/whisper.bin"));
        QVERIFY(schreiben(datei, whisperModell));
        const QString ordner = pfad(QStringLiteral("Modelle"));
        QVERIFY(QDir().mkpath(ordner));
        QVERIFY(QFile::setPermissions(ordner, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(dateiSonderrechteAblegen());
        const auto r = ModellUebernahme::uebernehmen(datei, ziele());
        QFile::setPermissions(ordner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!r);
        QCOMPARE(r.error().art, Art::schreiben);
        QVERIFY(!QFile::exists(ziele().at(1).datei));
        keineTeile();
    }
};

WORTFANG_TEST_MAIN(TestModellUebernahme)
#include "tst_ModellUebernahme.moc"
