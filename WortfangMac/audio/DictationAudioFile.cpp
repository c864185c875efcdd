/*
 * Writes the buffers of one dictation into an .m4a file, keeps account of what was lost, and sorts
 * out files that earlier runs left behind. The constructor already tries to open the file;
 * schreiben() may open it anew in the format of the first buffer and from then on converts buffers
 * that differ. The writer, the counters and the first error are shared between threads under
 * m_lock. schliessen() ends the writer and freezes the balance, which bilanz() returns from then
 * on. The static folder functions touch none of this state.
 */
#include "audio/DictationAudioFile.h"

#include "audio/linux/AufnahmeLeser.h"
#include "audio/linux/FfmpegAacSchreiber.h"
#include "grund/Pfade.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

namespace {

QString neuerName(const QString& ordner)
{
    // Without the private folder there is no place for the recording: better none than one
    // somewhere else.
    if (ordner.isEmpty())
        return {};
    return ordner + QStringLiteral("/diktat-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           QStringLiteral(".m4a");
}

} // namespace

QString DictationAudioFile::Bilanz::beschreibung() const
{
    QStringList teile;
    teile << QString::number(sekunden, 'f', 2) + QStringLiteral(" s") << QString::number(bytes) + QStringLiteral(" B")
          << format << QString::number(geschriebenePuffer) + QStringLiteral(" Puffer");
    if (schreibfehler >= 1)
        teile << QString::number(schreibfehler) + QStringLiteral(" Schreibfehler");
    if (formatAbweichungen >= 1)
        teile << QString::number(formatAbweichungen) + QStringLiteral(" Formatabweichungen");
    if (formatKorrektur)
        teile << QStringLiteral("Format korrigiert: ") + *formatKorrektur;
    if (ersterFehler)
        teile << QStringLiteral("erster Fehler: ") + *ersterFehler;
    return teile.join(QStringLiteral(", "));
}

DictationAudioFile::DictationAudioFile(const AudioFormat& format)
    : DictationAudioFile(format, aufnahmeOrdner(), standardFabrik())
{}

DictationAudioFile::DictationAudioFile(const AudioFormat& format, const QString& ordner,
                                       AudioDateiSchreiber::Fabrik fabrik)
    : m_url(neuerName(ordner))
    , m_fabrik(std::move(fabrik))
{
    // Runs without m_lock, unlike the call in schreiben(): no other thread can know the object
    // yet.
    oeffnen(format);
}

DictationAudioFile::~DictationAudioFile() = default;

int DictationAudioFile::bitrate(quint32 kanaele)
{
    return kanaele <= 1 ? 48000 : 64000;
}

AudioDateiSchreiber::Fabrik DictationAudioFile::standardFabrik()
{
    return &FfmpegAacSchreiber::oeffnen;
}

AudioDateiSchreiber::Oeffnung DictationAudioFile::dateiAnlegen(const AudioFormat& format) const
{
    // No folder or no usable format: the buffer's format says it all.
    if (m_url.isEmpty() || !format.gueltig())
        return tl::unexpected(AudioDateiSchreiber::Fehler{});
    // The first attempt names a bit rate, 64000 for two channels. If the writer refuses, the
    // second names none, and its error is the one the caller gets.
    if (auto datei = m_fabrik(m_url, format, bitrate(format.kanaele)))
        return datei;
    return m_fabrik(m_url, format, std::nullopt);
}

void DictationAudioFile::oeffnen(const AudioFormat& format)
{
    AudioDateiSchreiber::Oeffnung datei = dateiAnlegen(format);
    if (datei) {
        m_file = std::move(*datei);
        // A successful open wipes the reason of an earlier failed one, so a stale cause cannot
        // reach the message of a later loss.
        m_oeffnenFehler.reset();
    } else {
        m_file.reset();
        m_oeffnenFehler = datei.error();
    }
}

void DictationAudioFile::fehlerMerken(const QString& text)
{
    if (!m_ersterFehler)
        m_ersterFehler = text;
}

void DictationAudioFile::verlustMerken(const AudioDateiSchreiber::Fehler& fehler)
{
    // Once set, the flag stays set: a later error with another cause must not hide that the disk
    // was full.
    m_speicherVoll = m_speicherVoll || fehler.speicherVoll;
    fehlerMerken(fehler.text);
}

DictationAudioFile::Ausgang DictationAudioFile::schreiben(const AudioPuffer& puffer)
{
    QMutexLocker sperre(&m_lock);
    // A late buffer changes no counter, so the balance frozen at the close stays true, and it is
    // not reported as a first loss.
    if (m_closed)
        return Ausgang::verloren;

    // The file may be replaced only while no buffer has gone into it, since a new open uses the
    // same path. If opening fails here as well, the branch below raises m_schreibfehler to 1, and
    // later buffers are lost without another attempt.
    if (m_geschrieben == 0 && m_schreibfehler == 0) {
        if (m_file && m_file->format() != puffer.format()) {
            const QString alt = m_file->format().text();
            // The old writer has to let go of the path before oeffnen() creates the file there
            // again.
            m_file.reset();
            oeffnen(puffer.format());
            m_formatKorrektur = alt + QStringLiteral(" → ") + puffer.format().text();
        } else if (!m_file) {
            oeffnen(puffer.format());
            m_formatKorrektur = QStringLiteral("erst beim ersten Puffer angelegt (") + puffer.format().text() + u')';
        }
    }

    if (!m_file) {
        ++m_schreibfehler;
        // The cause stays with the loss: a full disk at the press is told as one.
        const AudioDateiSchreiber::Fehler grund = m_oeffnenFehler.value_or(AudioDateiSchreiber::Fehler{});
        m_speicherVoll = m_speicherVoll || grund.speicherVoll;
        fehlerMerken(QStringLiteral("keine Datei anlegbar (") + puffer.format().text() + u')' +
                     (grund.text.isEmpty() ? QString() : QStringLiteral(": ") + grund.text));
        return verlust();
    }
    if (m_file->format() == puffer.format())
        return inDatei(puffer);
    // Another device took over mid-recording: what it hears belongs in the file all the same. The
    // buffer is only lent for this call.
    const PufferRef geliehen(PufferRef(), &puffer);
    const auto umgewandelt = m_wandler.convert(geliehen, m_file->format());
    // A failed conversion counts as a format deviation, not as a write error. A buffer that
    // converts well counts as neither.
    if (!umgewandelt) {
        ++m_formatAbweichungen;
        fehlerMerken(QStringLiteral("Puffer ") + puffer.format().text() + QStringLiteral(" passt nicht zur Datei ") +
                     m_file->format().text());
        return verlust();
    }
    return inDatei(**umgewandelt);
}

DictationAudioFile::Ausgang DictationAudioFile::inDatei(const AudioPuffer& puffer)
{
    // An empty result from the writer means success; m_geschrieben therefore counts only the
    // buffers it accepted.
    if (const std::optional<AudioDateiSchreiber::Fehler> fehler = m_file->schreiben(puffer)) {
        ++m_schreibfehler;
        verlustMerken(*fehler);
        return verlust();
    }
    ++m_geschrieben;
    return Ausgang::geschrieben;
}

DictationAudioFile::Ausgang DictationAudioFile::verlust() const
{
    // Expects that the caller has already raised exactly one of the two counters. The sums 1 + 0
    // and 0 + 1 report the first loss; with 1 + 1 = 2 it is an ordinary one.
    return m_schreibfehler + m_formatAbweichungen == 1 ? Ausgang::ersterVerlust : Ausgang::verloren;
}

DictationAudioFile::Bilanz DictationAudioFile::bilanzLocked() const
{
    // After the close m_file is gone, and a fresh calculation would give 0 s and "kein Format".
    if (m_bilanzNachSchluss)
        return *m_bilanzNachSchluss;
    Bilanz bilanz;
    bilanz.url = m_url;
    bilanz.geschriebenePuffer = m_geschrieben;
    bilanz.schreibfehler = m_schreibfehler;
    bilanz.formatAbweichungen = m_formatAbweichungen;
    if (m_file) {
        const double rate = m_file->format().abtastrate;
        // For example, 600000 frames at 48000 Hz make 12.5 s. A rate of 0 gives 0 s instead of a
        // division by zero.
        bilanz.sekunden = rate > 0 ? double(m_file->laenge()) / rate : 0;
        bilanz.format = m_file->format().text();
    } else {
        bilanz.format = QStringLiteral("kein Format");
    }
    bilanz.formatKorrektur = m_formatKorrektur;
    bilanz.ersterFehler = m_ersterFehler;
    bilanz.speicherVoll = m_speicherVoll;
    return bilanz;
}

DictationAudioFile::Bilanz DictationAudioFile::schliessen()
{
    QMutexLocker sperre(&m_lock);
    // Set under the lock, so a buffer being written is finished first and the next one is turned
    // away.
    m_closed = true;
    // The file's end first: its last fragment may not fit on the disk, and then the file holds
    // less than was taken. A second close finds no file; it keeps what the first one measured
    // rather than report 0 s.
    if (m_file && !m_bilanzNachSchluss) {
        if (const std::optional<AudioDateiSchreiber::Fehler> fehler = m_file->abschliessen()) {
            // Counts as a write error although no single buffer failed: the balance can read 300
            // buffers and 1 write error, since m_geschrieben is not lowered.
            ++m_schreibfehler;
            verlustMerken(*fehler);
        }
    }
    // Length and format come from the open file, so take them before it goes.
    Bilanz bilanz = bilanzLocked();
    m_file.reset();
    // The size is read after the writer is released, so it includes what is written up to then. A
    // second close keeps the stored length and format but reads the size again.
    const QFileInfo info(m_url);
    bilanz.bytes = info.exists() ? info.size() : 0;
    m_bilanzNachSchluss = bilanz;
    return bilanz;
}

DictationAudioFile::Bilanz DictationAudioFile::bilanz() const
{
    QMutexLocker sperre(&m_lock);
    return bilanzLocked();
}

int DictationAudioFile::schreibfehler() const
{
    QMutexLocker sperre(&m_lock);
    return m_schreibfehler;
}

int DictationAudioFile::formatAbweichungen() const
{
    QMutexLocker sperre(&m_lock);
    return m_formatAbweichungen;
}

int DictationAudioFile::geschrieben() const
{
    QMutexLocker sperre(&m_lock);
    return m_geschrieben;
}

QString DictationAudioFile::aufnahmeOrdner()
{
    return Pfade::privat(Pfade::datenOrdner() + QStringLiteral("/laufend"));
}

QString DictationAudioFile::frueherOrdner()
{
    return Pfade::tempOrdner();
}

void DictationAudioFile::aufraeumen(double alterSekunden)
{
    // One point in time for both folders, so the same age limit applies to each.
    const QDateTime jetzt = QDateTime::currentDateTimeUtc();
    aufraeumen(alterSekunden, aufnahmeOrdner(), jetzt);
    aufraeumen(alterSekunden, frueherOrdner(), jetzt);
}

void DictationAudioFile::aufraeumen(double alterSekunden, const QString& ordner, const QDateTime& jetzt)
{
    // An empty name would be the working folder.
    const QDir verzeichnis(ordner);
    if (ordner.isEmpty() || !verzeichnis.exists())
        return;
    // With 60 s the limit lies 60000 ms before `jetzt`; a file changed exactly then still stays.
    const QDateTime grenze = jetzt.addMSecs(-qint64(alterSekunden * 1000));
    // QDir::System is needed to list dangling links, which the plain file filter leaves out.
    const auto eintraege = verzeichnis.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& eintrag : eintraege) {
        // Both conditions must hold before anything is deleted, because the folder may contain
        // files of other kinds.
        if (!eintrag.fileName().startsWith(QStringLiteral("diktat-")) || eintrag.suffix() != QStringLiteral("m4a"))
            continue;
        // A date that cannot be read (a dangling link) counts as long ago; removing a link removes
        // only the link.
        const QDateTime geaendert = eintrag.lastModified();
        if (geaendert.isValid() && geaendert >= grenze)
            continue;
        // Checked after the age, so a recent file, perhaps still being recorded, is not opened. An
        // unknown length and a length of 0 both lead to removal.
        if (const std::optional<double> sekunden = AufnahmeLeser::dauer(eintrag.absoluteFilePath());
            sekunden && *sekunden > 0)
            continue;
        QFile::remove(eintrag.absoluteFilePath());
    }
}

QStringList DictationAudioFile::liegengeblieben(const QString& ordner)
{
    const QString pfad = ordner.isEmpty() ? aufnahmeOrdner() : ordner;
    // The default folder can be empty too, and QDir would take an empty name for the working
    // folder.
    if (pfad.isEmpty())
        return {};
    const QDir verzeichnis(pfad);
    QStringList ergebnis;
    const auto eintraege =
        verzeichnis.entryInfoList({QStringLiteral("diktat-*.m4a")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& eintrag : eintraege) {
        // A run that ended before its first fragment leaves a header without audio: nothing to keep.
        const std::optional<double> sekunden = AufnahmeLeser::dauer(eintrag.absoluteFilePath());
        if (sekunden && *sekunden > 0)
            ergebnis.append(eintrag.absoluteFilePath());
    }
    return ergebnis;
}
