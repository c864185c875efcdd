#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The test environment's sound server, driven by its own command-line tools.
namespace PulseTestHilfen {

inline QString pactl(const QStringList& argumente, bool* ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), argumente);
    const bool fertig = p.waitForFinished(10000);
    if (ok)
        *ok = fertig && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A module loaded for one test and unloaded when the object goes, also when the test fails.
class Modul {
public:
    explicit Modul(const QStringList& argumente)
    {
        bool ok = false;
        const QString ausgabe = pactl(QStringList{QStringLiteral("load-module")} + argumente, &ok);
        if (ok)
            m_nummer = ausgabe.toInt();
    }
    ~Modul() { entladen(); }
    Modul(const Modul&) = delete;
    Modul& operator=(const Modul&) = delete;

    bool geladen() const { return m_nummer >= 0; }
    void entladen()
    {
        if (m_nummer >= 0)
            pactl({QStringLiteral("unload-module"), QString::number(m_nummer)});
        m_nummer = -1;
    }

private:
    int m_nummer = -1;
};

// A source that hears the test speaker, with the given name and properties
// ("device.bus=usb device.form_factor=internal").
inline QStringList hoerendeQuelle(const QString& name, const QString& eigenschaften, const QStringList& mehr = {})
{
    return QStringList{QStringLiteral("module-remap-source"), QStringLiteral("master=spk.monitor"),
                       QStringLiteral("source_name=") + name,
                       QStringLiteral("source_properties=\"device.description=%1 %2\"").arg(name, eigenschaften)} +
           mehr;
}

// A silent source.
inline QStringList stummeQuelle(const QString& name, const QStringList& mehr = {})
{
    return QStringList{QStringLiteral("module-null-source"), QStringLiteral("source_name=") + name,
                       QStringLiteral("description=") + name} +
           mehr;
}

// The module the test environment loads for its virtual microphone, taken away for a while and put
// back as it was (also when the test fails).
class OhneTestmikrofon {
public:
    OhneTestmikrofon()
    {
        const QStringList module =
            pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}).split(u'\n');
        for (const QString& zeile : module) {
            if (zeile.contains(QStringLiteral("source_name=virtmic")))
                m_nummer = zeile.section(u'\t', 0, 0);
        }
        if (!m_nummer.isEmpty())
            pactl({QStringLiteral("unload-module"), m_nummer});
    }
    ~OhneTestmikrofon()
    {
        if (m_nummer.isEmpty())
            return;
        pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
               QStringLiteral("master=spk.monitor"), QStringLiteral("source_name=virtmic"),
               QStringLiteral("source_properties=device.description=Testmikrofon")});
        pactl({QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
    }
    OhneTestmikrofon(const OhneTestmikrofon&) = delete;
    OhneTestmikrofon& operator=(const OhneTestmikrofon&) = delete;

    bool weg() const { return !m_nummer.isEmpty(); }

private:
    QString m_nummer;
};

// Says `text` in German through the test speaker "spk"; returns when it has been played.
inline bool sprechen(const QString& text)
{
    QTemporaryDir ordner;
    const QString wav = ordner.filePath(QStringLiteral("rede.wav"));
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), wav, text});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0)
        return false;
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("spk"), wav});
    // Keep the event loop turning so buffers and listeners are handled while speaking.
    while (paplay.state() != QProcess::NotRunning)
        QTest::qWait(20);
    return paplay.exitCode() == 0;
}

inline bool serverDa()
{
    return !qEnvironmentVariableIsEmpty("PULSE_SERVER");
}

} // namespace PulseTestHilfen
