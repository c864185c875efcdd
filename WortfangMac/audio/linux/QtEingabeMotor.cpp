/*
 * Records from the chosen or the default input and reports when the recording has to be set up
 * again. The source and its sink are created and deleted on the tap thread while the caller waits,
 * so the main thread may look at m_quelle in between. tapInstallieren only stores what starten
 * then builds the sink from, so it has to come first. An error of the stream and a change seen by
 * the sound server both end in konfigurationGeaendert.
 */
#include "audio/linux/QtEingabeMotor.h"

#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseVerbindung.h"
#include "audio/linux/QtTapSenke.h"

#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

#include <pulse/error.h>

namespace {

QString fehlerName(QAudio::Error fehler)
{
    switch (fehler) {
    case QAudio::NoError:
        return QStringLiteral("NoError");
    case QAudio::OpenError:
        return QStringLiteral("OpenError");
    case QAudio::IOError:
        return QStringLiteral("IOError");
    case QAudio::UnderrunError:
        return QStringLiteral("UnderrunError");
    case QAudio::FatalError:
        return QStringLiteral("FatalError");
    }
    return QStringLiteral("unbekannt");
}

} // namespace

QtEingabeMotor::QtEingabeMotor()
    : m_verbindung(PulseVerbindung::geteilt())
    , m_arbeiter(new QObject)
{
    m_tapThread.setObjectName(QStringLiteral("de.lorvanke.wortfang.engine-tap"));
    m_arbeiter->moveToThread(&m_tapThread);
    m_tapThread.start(QThread::TimeCriticalPriority);
}

// The observer goes first, so nothing is reported during the teardown. The tap is removed before
// the stop because only that hands on a partly filled buffer. The worker may be deleted from here
// only once its thread has ended.
QtEingabeMotor::~QtEingabeMotor()
{
    setKonfigurationsBeobachter({});
    tapEntfernen();
    stoppen();
    m_tapThread.quit();
    m_tapThread.wait();
    delete m_arbeiter;
}

// Waits until the work is done, which lets callers capture locals by reference. Called on the tap
// thread itself, for instance out of the tap's block, it would wait for itself forever.
void QtEingabeMotor::aufTapThread(const std::function<void()>& arbeit)
{
    QMetaObject::invokeMethod(m_arbeiter, arbeit, Qt::BlockingQueuedConnection);
}

// Falls back to the default input when no device was chosen or the chosen name is not among Qt's
// inputs.
QAudioDevice QtEingabeMotor::geraet() const
{
    if (!m_geraetName.isEmpty()) {
        const QByteArray kennung = m_geraetName.toUtf8();
        const auto eingaenge = QMediaDevices::audioInputs();
        for (const QAudioDevice& d : eingaenge) {
            if (d.id() == kennung)
                return d;
        }
    }
    return QMediaDevices::defaultAudioInput();
}

AudioFormat QtEingabeMotor::eingabeFormat() const
{
    const QAudioDevice d = geraet();
    if (d.isNull())
        return {};
    const QAudioFormat f = d.preferredFormat();
    return AudioFormat{double(f.sampleRate()), quint32(std::max(0, f.channelCount()))};
}

std::optional<double> QtEingabeMotor::streamAbtastrate() const
{
    const QAudioDevice d = geraet();
    if (d.isNull())
        return std::nullopt;
    const auto quelle = PulseGeraete::quelle(QString::fromUtf8(d.id()));
    if (!quelle)
        return std::nullopt;
    return quelle->format.abtastrate;
}

// Takes effect at the next start, as a running source keeps its device. An unknown index leaves
// the earlier choice in place.
qint32 QtEingabeMotor::geraetSetzen(quint32 geraet)
{
    const auto quelle = PulseGeraete::quelle(geraet);
    if (!quelle)
        return PA_ERR_NOENTITY;
    m_geraet = geraet;
    m_geraetName = quelle->name;
    return 0;
}

void QtEingabeMotor::tapInstallieren(quint32 frames, const AudioFormat& format,
                                     std::function<void(const PufferRef&)> block)
{
    m_tapFrames = frames;
    m_tapFormat = format;
    m_tapBlock = std::move(block);
}

void QtEingabeMotor::tapEntfernen()
{
    // The sink holds its own copy of the block, so clearing this one only affects later starts.
    m_tapBlock = nullptr;
    aufTapThread([this] {
        if (m_tap)
            m_tap->abklemmen();
    });
}

std::optional<EngineStartFehler> QtEingabeMotor::starten()
{
    if (m_quelle)
        return std::nullopt;
    const QAudioDevice d = geraet();
    if (d.isNull())
        return EngineStartFehler{int(QAudio::OpenError), QStringLiteral("kein Eingabegerät")};
    QAudioFormat format;
    format.setSampleRate(int(m_tapFormat.abtastrate));
    format.setChannelCount(int(m_tapFormat.kanaele));
    format.setSampleFormat(QAudioFormat::Float);

    QAudio::Error fehler = QAudio::NoError;
    aufTapThread([&] {
        m_tap = new QtTapSenke(m_tapFrames, m_tapFormat, m_tapBlock);
        m_tap->open(QIODevice::WriteOnly);
        m_quelle = new QAudioSource(d, format);
        // A device that fails while recording ends the stream with an error: the owner rebuilds.
        QObject::connect(m_quelle, &QAudioSource::stateChanged, m_quelle,
                         [this, quelle = m_quelle, lebt = std::weak_ptr(m_lebt)](QAudio::State zustand) {
                             if (zustand != QAudio::StoppedState || quelle->error() == QAudio::NoError)
                                 return;
                             // This runs on the tap thread. A rebuild from here would call stoppen
                             // and block on this very thread, so the report is queued to the main
                             // thread.
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [this, lebt] {
                                     // The engine may be gone by the time the queued call runs;
                                     // m_lebt has then expired.
                                     if (lebt.lock())
                                         konfigurationGeaendert();
                                 },
                                 Qt::QueuedConnection);
                         });
        m_quelle->start(m_tap);
        fehler = m_quelle->error();
        // With m_quelle back at null a later start tries again instead of taking the engine for
        // running.
        if (fehler != QAudio::NoError) {
            delete m_quelle;
            m_quelle = nullptr;
            delete m_tap;
            m_tap = nullptr;
        }
    });
    if (fehler != QAudio::NoError)
        return EngineStartFehler{int(fehler), QStringLiteral("QAudioSource: ") + fehlerName(fehler)};

    if (const auto quelle = PulseGeraete::quelle(QString::fromUtf8(d.id())))
        m_beobachtung = m_verbindung.quelleBeobachten(quelle->index, [this] { konfigurationGeaendert(); });
    return std::nullopt;
}

void QtEingabeMotor::stoppen()
{
    if (m_beobachtung)
        m_verbindung.beobachtungBeenden(std::exchange(m_beobachtung, 0));
    aufTapThread([this] {
        if (m_quelle) {
            QObject::disconnect(m_quelle, nullptr, nullptr, nullptr);
            m_quelle->stop();
        }
        delete m_quelle;
        m_quelle = nullptr;
        delete m_tap;
        m_tap = nullptr;
    });
}

void QtEingabeMotor::setKonfigurationsBeobachter(std::function<void()> beobachter)
{
    m_beobachter = std::move(beobachter);
}

void QtEingabeMotor::konfigurationGeaendert()
{
    if (m_beobachter) {
        // The observer may replace or clear itself while it runs; the copy keeps the running
        // function alive.
        const auto kopie = m_beobachter;
        kopie();
    }
}
