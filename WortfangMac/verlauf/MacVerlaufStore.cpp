#include "verlauf/MacVerlaufStore.h"

#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/LieferSchlange.h"
#include "grund/Pfade.h"
#include "grund/Speicherwarnung.h"
#include "grund/Werksvorgaben.h"
#include "verlauf/VerlaufBeiseite.h"
#include "verlauf/VerlaufDatei.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Private data that must survive a crash: synced, owner only.
const AtomareDatei::Vorgaben ablage{AtomareDatei::Haltbarkeit::dauerhaft, 0600};

void warnen(Speicherwarnung::Art art, const QString& text)
{
    Speicherwarnung::shared().melden(art, text);
}

void schreiben(const QString& datei, const QList<MacVerlaufEintrag>& eintraege)
{
    const QByteArray json = MacVerlaufEintrag::kodieren(eintraege);
    QDir().mkpath(QFileInfo(datei).absolutePath());
    const auto fehler = AtomareDatei::schreiben(datei, json, ablage);
    if (!fehler)
        return;
    DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: Schreiben fehlgeschlagen — ") +
                           QFileInfo(datei).fileName() + QStringLiteral(" nicht geschrieben: ") + fehler->grund());
    warnen(Speicherwarnung::Art::verlaufNichtGesichert,
           formatiert(MacVerlaufStore::tr("Verlauf nicht gespeichert: %1$@ — die gespeicherten Einträge bleiben, wie "
                                          "sie waren."),
                      {fehler->ursache()}));
}

} // namespace

// What the writer thread found in the file, for the main thread to take over.
struct MacVerlaufStore::Ladung {
    enum class Art { nichtZuOeffnen, keinArray, gelesen, abgebrochen };
    Art art = Art::gelesen;
    QString grund;
    VerlaufDatei::Gelesen gelesen;
};

// The writer's knowledge of the file while entries are written in front of it unread.
struct MacVerlaufStore::Vorspann {
    // Where the file's own entries begin (at its closing bracket when it has none).
    std::optional<qint64> rumpf;
    bool leer = false;
    // There is no file of entries to keep: the list is the whole history.
    bool ganz = false;
};

MacVerlaufStore::Ladung MacVerlaufStore::dateiLesen(const QString& datei, const std::atomic<bool>& abbruch)
{
    QFile f(datei);
    // Gone since the start looked: nothing to read.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return {Ladung::Art::nichtZuOeffnen, f.errorString(), {}};
    // In pieces, so that the end of the application stops a long reading soon.
    QByteArray daten;
    daten.reserve(f.size());
    for (;;) {
        if (abbruch.load(std::memory_order_relaxed))
            return {Ladung::Art::abgebrochen, QString(), {}};
        const QByteArray stueck = f.read(4 * 1024 * 1024);
        if (stueck.isEmpty()) {
            if (f.error() != QFileDevice::NoError)
                return {Ladung::Art::nichtZuOeffnen, f.errorString(), {}};
            break;
        }
        daten.append(stueck);
    }
    std::optional<VerlaufDatei::Gelesen> gelesen = VerlaufDatei::lesen(daten, &abbruch);
    if (abbruch.load(std::memory_order_relaxed))
        return {Ladung::Art::abgebrochen, QString(), {}};
    // Nothing read of a file that is no clean array: it stays whole, as it stood.
    if (!gelesen || (gelesen->beschaedigt && gelesen->eintraege.isEmpty()))
        return {Ladung::Art::keinArray, QStringLiteral("kein gültiges JSON-Array von Einträgen"), {}};
    return {Ladung::Art::gelesen, QString(), std::move(*gelesen)};
}

MacVerlaufStore& MacVerlaufStore::shared()
{
    // Kept for the whole process; the end of the application drains its writer.
    static MacVerlaufStore* store = new MacVerlaufStore(Werksvorgaben::verlaufURL());
    return *store;
}

MacVerlaufStore::MacVerlaufStore(const QString& datei, QObject* parent)
    : QObject(parent)
    , m_datei(datei)
    , m_ladung(std::make_shared<Ladung>())
    , m_schreiber(
          std::make_unique<LieferSchlange>(QStringLiteral("de.wortfang.verlauf-schreiben"), QThread::NormalPriority))
{
    // Read on the writer's thread: a long history must not hold up the start. Every write queues
    // behind the reading, and the list is saved only once the file's entries are in it.
    m_laedt = QFileInfo::exists(datei);
    if (m_laedt) {
        m_schreiber->einreihen([this, datei, ladung = m_ladung, abbruch = m_leseAbbruch] {
            *ladung = dateiLesen(datei, *abbruch);
            QMetaObject::invokeMethod(this, &MacVerlaufStore::ladungUebernehmen, Qt::QueuedConnection);
        });
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MacVerlaufStore::beimBeenden);
}

MacVerlaufStore::~MacVerlaufStore()
{
    if (m_beendet)
        m_schreiber->abwarten();
    else
        abwarten();
}

void MacVerlaufStore::ladungUebernehmen()
{
    // Stopped at the end of the application: what was read is incomplete, and the file stays the
    // truth.
    if (!m_laedt || m_leseAbbruch->load())
        return;
    m_laedt = false;
    const std::shared_ptr<Ladung> ladung = std::exchange(m_ladung, nullptr);
    switch (ladung->art) {
    case Ladung::Art::nichtZuOeffnen:
    case Ladung::Art::keinArray:
        unlesbarBeiseite(ladung->grund);
        break;
    case Ladung::Art::gelesen:
        // What was added while the file was read is newer than all of it.
        if (!ladung->gelesen.eintraege.isEmpty()) {
            m_eintraege.append(std::move(ladung->gelesen.eintraege));
            Q_EMIT eintraegeGeaendert();
        }
        if (!ladung->gelesen.unlesbar.isEmpty())
            eintraegeBeiseite(ladung->gelesen.unlesbar);
        break;
    // Only the end of the application stops a reading, and it takes nothing over (above).
    case Ladung::Art::abgebrochen:
        break;
    }
    if (std::exchange(m_sichernNachLaden, false))
        sichern();
}

QString MacVerlaufStore::beiseiteStempel()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

void MacVerlaufStore::eintraegeBeiseite(const QByteArrayList& schlecht)
{
    const QString name = QFileInfo(m_datei).fileName();
    const QString stempel = beiseiteStempel();
    const QString anzahl = QString::number(schlecht.size());
    const VerlaufBeiseite::Ergebnis seite =
        VerlaufBeiseite::schreiben(m_datei, stempel, VerlaufDatei::beiseiteText(schlecht));
    if (!seite.pfad) {
        // No room for a side file: the whole file goes aside instead (a rename needs none), and the
        // entries that read stay in the history.
        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + name + QStringLiteral(".unlesbar-") + stempel +
                               QStringLiteral(" nicht geschrieben: ") + qt_error_string(seite.fehlernummer));
        const VerlaufBeiseite::Ergebnis ganz = VerlaufBeiseite::umbenennen(m_datei, stempel);
        if (!ganz.pfad) {
            m_schreibenGesperrt = true;
            DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + anzahl +
                                   QStringLiteral(" unlesbare Einträge in ") + name +
                                   QStringLiteral(" nicht beiseitezulegen — der Verlauf wird in dieser Sitzung nicht "
                                                  "gespeichert"));
            warnen(Speicherwarnung::Art::verlaufNichtGesichert,
                   tr("Einträge des Verlaufs sind unlesbar und ließen sich nicht beiseitelegen — neue Diktate "
                      "werden in dieser Sitzung nicht im Verlauf gespeichert."));
            return;
        }
        const QString ziel = *ganz.pfad;
        m_beiseite = ziel;
        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + anzahl + QStringLiteral(" Einträge in ") + name +
                               QStringLiteral(" unlesbar — die ganze Datei beiseitegelegt als ") +
                               QFileInfo(ziel).fileName());
        warnen(Speicherwarnung::Art::verlaufBeiseite,
               formatiert(tr("Einträge des Verlaufs waren unlesbar; der alte Verlauf liegt ganz in „%1$@“ — die "
                             "lesbaren Einträge sind da."),
                          {Pfade::mitTilde(ziel)}));
        sichern();
        return;
    }
    const QString ziel = *seite.pfad;
    m_beiseite = ziel;
    DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + anzahl + QStringLiteral(" Einträge in ") + name +
                           QStringLiteral(" unlesbar — beiseitegelegt als ") + QFileInfo(ziel).fileName() +
                           QStringLiteral(", ") + QString::number(m_eintraege.size()) + QStringLiteral(" gelesen"));
    const QString vorlage =
        schlecht.size() == 1
            ? tr("Ein Eintrag des Verlaufs war unlesbar und liegt jetzt in „%2$@“ — die übrigen sind da.")
            : tr("%1$lld Einträge des Verlaufs waren unlesbar und liegen jetzt in „%2$@“ — die übrigen sind da.");
    warnen(Speicherwarnung::Art::verlaufBeiseite,
           formatiert(vorlage, {qint64(schlecht.size()), Pfade::mitTilde(ziel)}));
    // The file without them, so the next start does not set them aside again.
    sichern();
}

void MacVerlaufStore::unlesbarBeiseite(const QString& grund)
{
    const QString name = QFileInfo(m_datei).fileName();
    const QString stempel = beiseiteStempel();
    VerlaufBeiseite::Ergebnis seite = VerlaufBeiseite::umbenennen(m_datei, stempel);
    if (!seite.pfad)
        seite = VerlaufBeiseite::kopieren(m_datei, stempel);
    if (seite.pfad) {
        const QString ziel = *seite.pfad;
        m_beiseite = ziel;
        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + name + QStringLiteral(" unlesbar (") + grund +
                               QStringLiteral(") — beiseitegelegt als ") + QFileInfo(ziel).fileName() +
                               QStringLiteral(", der Verlauf beginnt leer"));
        warnen(Speicherwarnung::Art::verlaufBeiseite,
               formatiert(tr("Der Verlauf war unlesbar und liegt jetzt in „%1$@“ — Wortfang beginnt einen neuen."),
                          {Pfade::mitTilde(ziel)}));
        return;
    }
    m_schreibenGesperrt = true;
    DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + name + QStringLiteral(" unlesbar (") + grund +
                           QStringLiteral(") und nicht beiseitezulegen — der Verlauf wird in dieser Sitzung nicht "
                                          "gespeichert"));
    warnen(Speicherwarnung::Art::verlaufNichtGesichert,
           tr("Der Verlauf ist unlesbar und ließ sich nicht beiseitelegen — neue Diktate werden in dieser Sitzung "
              "nicht im Verlauf gespeichert."));
}

void MacVerlaufStore::setEintraege(QList<MacVerlaufEintrag> eintraege)
{
    m_eintraege = std::move(eintraege);
    Q_EMIT eintraegeGeaendert();
}

void MacVerlaufStore::sichern()
{
    if (m_schreibenGesperrt)
        return;
    // Written now, the list would lack the file's entries.
    if (m_laedt) {
        if (m_beendet)
            vorneEinfuegen();
        else
            m_sichernNachLaden = true;
        return;
    }
    const quint64 nummer = ++*m_sicherungen;
    m_schreiber->einreihen(
        [datei = m_datei, kopie = m_eintraege, sicherungen = m_sicherungen, nummer, ende = m_leseAbbruch] {
            // At the end a copy that a later one replaces at once is not waited for.
            if (ende->load() && sicherungen->load() != nummer)
                return;
            schreiben(datei, kopie);
        });
}

void MacVerlaufStore::vorneEinfuegen()
{
    if (!m_vorspann)
        m_vorspann = std::make_shared<Vorspann>();
    m_schreiber->einreihen([datei = m_datei, neu = m_eintraege, v = m_vorspann] {
        if (!v->rumpf && !v->ganz) {
            QFile f(datei);
            if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
                v->ganz = true;
            } else {
                const QByteArray anfang = f.read(64 * 1024);
                qsizetype i = 0;
                while (i < anfang.size() && QChar::isSpace(uchar(anfang[i])))
                    ++i;
                if (i < anfang.size() && anfang[i] == '[') {
                    v->rumpf = i + 1;
                    qsizetype j = i + 1;
                    while (j < anfang.size() && QChar::isSpace(uchar(anfang[j])))
                        ++j;
                    v->leer = j < anfang.size() && anfang[j] == ']';
                } else {
                    // No list of entries to write in front of: kept aside as it stands, and the
                    // session's entries are the history from now on.
                    f.close();
                    const VerlaufBeiseite::Ergebnis seite = VerlaufBeiseite::umbenennen(datei, beiseiteStempel());
                    if (!seite.pfad) {
                        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: beim Beenden unlesbar und nicht "
                                                              "beiseitezulegen — neue Einträge nicht gespeichert"));
                        return;
                    }
                    DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: beim Beenden unlesbar — beiseitegelegt "
                                                          "als ") +
                                           QFileInfo(*seite.pfad).fileName());
                    v->ganz = true;
                }
            }
        }
        if (v->ganz) {
            schreiben(datei, neu);
            return;
        }
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly)) {
            DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: beim Beenden nicht lesbar — ") + f.errorString());
            return;
        }
        const QByteArray alt = f.readAll();
        const QByteArray liste = MacVerlaufEintrag::kodieren(neu);
        const QByteArray vorne = liste.mid(1, liste.size() - 2);
        const bool komma = !vorne.isEmpty() && !v->leer;
        QByteArray inhalt;
        inhalt.reserve(alt.size() + liste.size());
        inhalt.append('[').append(vorne);
        if (komma)
            inhalt.append(',');
        inhalt.append(QByteArrayView(alt).sliced(std::min<qint64>(*v->rumpf, alt.size())));
        if (const auto fehler = AtomareDatei::schreiben(datei, inhalt, ablage)) {
            DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: Schreiben fehlgeschlagen — ") +
                                   QFileInfo(datei).fileName() + QStringLiteral(" nicht geschrieben: ") +
                                   fehler->grund());
            return;
        }
        v->rumpf = 1 + vorne.size() + (komma ? 1 : 0);
    });
}

void MacVerlaufStore::beimBeenden()
{
    if (!m_beendet) {
        m_beendet = true;
        // The reading is not waited for: the file's entries stay as they are, and what was added
        // meanwhile goes in front of them.
        m_leseAbbruch->store(true);
        if (m_laedt && std::exchange(m_sichernNachLaden, false))
            vorneEinfuegen();
    }
    schreiberAbwartenImLauf();
}

void MacVerlaufStore::schreiberAbwartenImLauf()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        m_schreiber->abwarten();
        return;
    }
    // Set on this thread, by an event the writer sends when it got here: every pass below turns
    // the event loop at least once.
    auto fertig = std::make_shared<bool>(false);
    m_schreiber->einreihen([app, fertig] {
        QMetaObject::invokeMethod(
            app, [fertig] { *fertig = true; }, Qt::QueuedConnection);
    });
    while (!*fertig)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MacVerlaufStore::aktualisieren(const QUuid& id, const QString& poliert, const QString& modus)
{
    for (qsizetype i = 0; i < m_eintraege.size(); ++i) {
        if (m_eintraege[i].id != id)
            continue;
        MacVerlaufEintrag e = m_eintraege[i];
        e.poliert = poliert;
        e.modus = modus;
        e.politur = MacVerlaufEintrag::Politur::ki;
        m_eintraege[i] = std::move(e);
        Q_EMIT eintraegeGeaendert();
        sichern();
        return;
    }
}

void MacVerlaufStore::abwarten()
{
    if (m_beendet) {
        schreiberAbwartenImLauf();
        return;
    }
    m_schreiber->abwarten();
    // The reading is done; what it found and the saves it held back are taken over now, not only
    // when the event loop comes round (it may not, at the end).
    if (m_laedt) {
        ladungUebernehmen();
        m_schreiber->abwarten();
    }
}

#include "moc_MacVerlaufStore.cpp"
