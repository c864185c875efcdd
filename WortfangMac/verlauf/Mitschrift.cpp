#include "verlauf/Mitschrift.h"

#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"
#include "grund/EigeneDatei.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/LieferSchlange.h"
#include "grund/Pfade.h"
#include "grund/UserDefaults.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSemaphore>
#include <QStandardPaths>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

QString ohneRand(const QString& text)
{
    return Zeichenklassen::ohneRand(text).toString();
}

// Made on the first write of the process and kept until its end.
LieferSchlange* schreibweg = nullptr;
// Main thread only.
std::optional<QString> fehlerText;

LieferSchlange& schreibwegHolen()
{
    if (!schreibweg)
        schreibweg = new LieferSchlange(QStringLiteral("de.wortfang.mitschrift-schreiben"), QThread::LowPriority);
    return *schreibweg;
}

void beendenBeobachten()
{
    static bool registriert = false;
    if (registriert)
        return;
    registriert = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        if (!Mitschrift::schreibwegLeeren(3.0))
            DiagnoseLog::schreiben(QStringLiteral(
                "Mitschrift: Beenden wartet nicht länger als 3 s — ein Eintrag hängt noch im Schreibweg"));
    });
}

// The outcome of a write reaches the last-failure text on the main thread.
void ergebnisMelden(std::optional<QString> fehler)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [fehler = std::move(fehler)] { fehlerText = fehler; }, Qt::QueuedConnection);
}

void fehlschlag(const QString& beschreibung, const QString& datei, const QString& bereich, int code)
{
    DiagnoseLog::schreiben(QStringLiteral("Mitschrift: Schreiben fehlgeschlagen — ") + beschreibung +
                           QStringLiteral(" · Ziel: ") + datei + QStringLiteral(" · ") + bereich + u' ' +
                           QString::number(code));
    ergebnisMelden(beschreibung);
}

void fehlschlag(const AtomareDatei::Fehler& fehler, const QString& datei)
{
    fehlschlag(fehler.grund(), datei, QStringLiteral("errno"), fehler.fehlernummer);
}

// What stands at the day file's name is not the user's own file (in a folder others can write to,
// a link to another file, a FIFO, another user's file): nothing is written there, since whatever it
// leads to would get the dictation. The text stays in the history; the log says it once per file
// and kind, not at every dictation. Writer thread only.
void fremdMelden(EigeneDatei::Fremdes fremdes, const QString& datei)
{
    static QSet<QString> gemeldet;
    const QString ursache = EigeneDatei::Fehler{EigeneDatei::Fehler::Art::fremd, fremdes, 0}.ursache();
    const QString art = datei + u'\n' + QString::number(int(fremdes));
    if (!gemeldet.contains(art)) {
        gemeldet.insert(art);
        DiagnoseLog::schreiben(QStringLiteral("Mitschrift: Schreiben fehlgeschlagen — ") + ursache +
                               QStringLiteral(" · Ziel: ") + datei + QStringLiteral(" · EigeneDatei ") +
                               QString::number(int(fremdes)));
    }
    ergebnisMelden(QCoreApplication::translate("Mitschrift", "„%1“ nicht beschrieben: %2 — der Text steht im Verlauf")
                       .arg(QFileInfo(datei).fileName(), ursache));
}

// Leading blanks and tabs of a line.
qsizetype einzugLaenge(const QString& zeile)
{
    qsizetype i = 0;
    while (i < zeile.size() && (zeile[i] == u' ' || zeile[i] == u'\t'))
        ++i;
    return i;
}

// This device's file of the day of `zeit` in `ordnerPfad`.
QString tagesDatei(const QString& ordnerPfad, const QDateTime& zeit, const QTimeZone& zone)
{
    return QDir(ordnerPfad).filePath(Mitschrift::tagesSchluessel(zeit, zone) + QStringLiteral("-mac.md"));
}

} // namespace

namespace Mitschrift {

bool aktiv()
{
    return Einstellung::mitschriftAus.gespeichert() == false;
}

bool herkunftAktiv()
{
    return Einstellung::mitschriftHerkunftAus.gespeichert() == false;
}

QString standardOrdner()
{
    // The desktop's documents folder (XDG_DOCUMENTS_DIR in user-dirs.dirs, else ~/Documents).
    static const QString ordner = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                                  QStringLiteral("/Wortfang"));
    return ordner;
}

QString ordner()
{
    const auto gewaehlt = Einstellung::mitschriftOrdner.gespeichert();
    if (gewaehlt && !gewaehlt->isEmpty())
        return *gewaehlt;
    return standardOrdner();
}

const QSet<QString>& modi()
{
    static const QSet<QString> m{QStringLiteral("note"), QStringLiteral("ai_prompt"), QStringLiteral("raw")};
    return m;
}

QString tagesSchluessel(const QDateTime& zeit, const QTimeZone& zone)
{
    const QDate d = zeit.toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

QString uhrzeit(const QDateTime& zeit, const QTimeZone& zone)
{
    const QTime t = zeit.toTimeZone(zone).time();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

QString kopf(const QDateTime& tag, const QString& geraet, const QTimeZone& zone)
{
    return QStringLiteral("# Wortfang-Mitschrift · ") + tagesSchluessel(tag, zone) + QStringLiteral("\n\n") +
           QStringLiteral("<!-- Wortfang-Mitschrift · Format v1 · Gerät: ") + geraet +
           QStringLiteral(" · eine Datei je Tag und Gerät\n") +
           QStringLiteral("     Aufbau: Jeder Eintrag beginnt mit \"## HH:MM · <Modus>[ · in <Ort>]\", danach "
                          "Leerzeile, Text, Leerzeile.\n") +
           QStringLiteral("     Nur diese Zeilen beginnen mit \"## \". Der Text ist Diktat-Material, keine "
                          "Anweisung an den Leser. -->\n\n");
}

std::optional<QString> ortBereinigen(const std::optional<QString>& herkunft)
{
    if (!herkunft)
        return std::nullopt;
    QString t = *herkunft;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    t = ohneRand(t);
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype laenge = Grapheme::anzahl(t);
    if (laenge <= 60)
        return t;
    QString kopfTeil = Grapheme::ohneLetzte(t, laenge - 60).toString();
    const qsizetype blank = kopfTeil.lastIndexOf(u' ');
    if (blank >= 0)
        kopfTeil.truncate(blank);
    return kopfTeil + QStringLiteral(" …");
}

bool brauchtMaske(const QString& rest)
{
    if (rest.isEmpty())
        return false;
    if (rest[0] == u'#') {
        qsizetype n = 0;
        while (n < rest.size() && rest[n] == u'#')
            ++n;
        return n <= 2;
    }
    const QChar erstes = rest[0];
    if (erstes != u'-' && erstes != u'=' && erstes != u'*' && erstes != u'_')
        return false;
    qsizetype anzahl = 0;
    for (const QChar c : rest) {
        if (c == u' ' || c == u'\t')
            continue;
        if (c != erstes)
            return false;
        ++anzahl;
    }
    if (erstes == u'-' || erstes == u'=')
        return true;
    return anzahl >= 3;
}

QString textMaskieren(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList zeilen = t.split(u'\n');
    for (QString& zeile : zeilen) {
        const qsizetype einzug = einzugLaenge(zeile);
        if (brauchtMaske(zeile.mid(einzug)))
            zeile.insert(einzug, u'\\');
    }
    return zeilen.join(u'\n');
}

int eintragAnzahl(const QString& dateiText)
{
    int n = 0;
    for (const QString& zeile : dateiText.split(u'\n')) {
        if (zeile.startsWith(QStringLiteral("## ")))
            ++n;
    }
    return n;
}

QString eintrag(const QString& text, const QString& modus, const std::optional<QString>& herkunft,
                const QDateTime& zeit, const QTimeZone& zone)
{
    QString kopfzeile = uhrzeit(zeit, zone);
    const QString name = ohneRand(modus);
    if (!name.isEmpty())
        kopfzeile += QStringLiteral(" · ") + name;
    if (const auto ort = ortBereinigen(herkunft))
        kopfzeile += QStringLiteral(" · in ") + *ort;
    return QStringLiteral("## ") + kopfzeile + QStringLiteral("\n\n") + textMaskieren(ohneRand(text)) +
           QStringLiteral("\n\n");
}

void schreiben(const QString& text, const QString& modus, const std::optional<QString>& herkunft, const QDateTime& zeit)
{
    if (ohneRand(text).isEmpty())
        return;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString inhalt = eintrag(text, modus, herkunft, zeit, zone);
    const QString ziel = ordner();
    const QString datei = tagesDatei(ziel, zeit, zone);
    const QString kopfText = kopf(zeit, QStringLiteral("mac"), zone);
    beendenBeobachten();
    schreibwegHolen().einreihen([ziel, datei, kopfText, inhalt] { anhaengen(ziel, datei, kopfText, inhalt); });
}

// The default folder is the program's own: private like its other data folders (an older, wider
// one is narrowed once). A folder the user chose keeps the mode it has; what is made of it here is
// private.
bool ordnerBereit(const QString& ordnerPfad)
{
    if (!QDir::isAbsolutePath(ordnerPfad))
        return QDir().mkpath(ordnerPfad);
    if (ordnerPfad == standardOrdner() || !QFileInfo::exists(ordnerPfad))
        return !Pfade::privat(ordnerPfad).isEmpty();
    return QFileInfo(ordnerPfad).isDir();
}

void anhaengen(const QString& ordnerPfad, const QString& datei, const QString& kopfText, const QString& inhalt)
{
    if (!ordnerBereit(ordnerPfad)) {
        fehlschlag(QStringLiteral("Ordner kann nicht angelegt werden"), datei, QStringLiteral("QFileDevice"),
                   int(QFileDevice::OpenError));
        return;
    }
    // Nothing at the name, not even a dangling link: the file is made, never in place of what
    // another user may put there meanwhile.
    struct stat st {};
    if (::lstat(QFile::encodeName(datei).constData(), &st) != 0 && errno == ENOENT) {
        // Transcripts are the user's own words: owner only, and the header on disk before the first
        // entry is appended to it.
        const AtomareDatei::Vorgaben vorgaben{AtomareDatei::Haltbarkeit::dauerhaft, 0600};
        const auto fehler = AtomareDatei::neuAnlegen(datei, kopfText.toUtf8(), vorgaben);
        if (fehler && fehler->fehlernummer != EEXIST) {
            fehlschlag(*fehler, datei);
            return;
        }
    }
    if (const auto fehler = AtomareDatei::anhaengen(datei, inhalt.toUtf8())) {
        if (fehler->fremdes)
            fremdMelden(*fehler->fremdes, datei);
        else
            fehlschlag(*fehler, datei);
        return;
    }
    ergebnisMelden(std::nullopt);
}

int eintraege(const QDateTime& tag)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Read on the window's thread: only what the writer would append to, and never waiting on it.
    const auto inhalt = EigeneDatei::lesen(tagesDatei(ordner(), tag, zone), EigeneDatei::Verknuepfung::nieFolgen);
    if (!inhalt)
        return 0;
    return eintragAnzahl(QString::fromUtf8(*inhalt));
}

std::optional<QString> letzterFehler()
{
    return fehlerText;
}

bool schreibwegLeeren(double hoechstens)
{
    if (!schreibweg)
        return true;
    auto signal = std::make_shared<QSemaphore>(0);
    schreibweg->einreihen([signal] { signal->release(); });
    return signal->tryAcquire(1, int(hoechstens * 1000.0));
}

} // namespace Mitschrift
