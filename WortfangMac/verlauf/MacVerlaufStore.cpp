#include "verlauf/MacVerlaufStore.h"

#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/LieferSchlange.h"
#include "grund/Pfade.h"
#include "grund/Speicherwarnung.h"
#include "grund/Werksvorgaben.h"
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
    enum class Art { nichtZuOeffnen, keinArray, gelesen };
    Art art = Art::gelesen;
    QString grund;
    VerlaufDatei::Gelesen gelesen;
};

MacVerlaufStore::Ladung MacVerlaufStore::dateiLesen(const QString& datei)
{
    QFile f(datei);
    // Gone since the start looked: nothing to read.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return {Ladung::Art::nichtZuOeffnen, f.errorString(), {}};
    std::optional<VerlaufDatei::Gelesen> gelesen = VerlaufDatei::lesen(f.readAll());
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
        m_schreiber->einreihen([this, datei, ladung = m_ladung] {
            *ladung = dateiLesen(datei);
            QMetaObject::invokeMethod(this, &MacVerlaufStore::ladungUebernehmen, Qt::QueuedConnection);
        });
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MacVerlaufStore::abwarten);
}

MacVerlaufStore::~MacVerlaufStore()
{
    abwarten();
}

void MacVerlaufStore::ladungUebernehmen()
{
    if (!m_laedt)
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
    }
    if (std::exchange(m_sichernNachLaden, false))
        sichern();
}

QString MacVerlaufStore::beiseiteZiel() const
{
    const QString stempel = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString ziel = m_datei + QStringLiteral(".unlesbar-") + stempel;
    for (int n = 2; QFileInfo::exists(ziel); ++n)
        ziel = m_datei + QStringLiteral(".unlesbar-") + stempel + u'-' + QString::number(n);
    return ziel;
}

void MacVerlaufStore::eintraegeBeiseite(const QByteArrayList& schlecht)
{
    const QString name = QFileInfo(m_datei).fileName();
    const QString ziel = beiseiteZiel();
    const QString anzahl = QString::number(schlecht.size());
    if (const auto fehler = AtomareDatei::schreiben(ziel, VerlaufDatei::beiseiteText(schlecht), ablage)) {
        // No room for a side file: the whole file goes aside instead (a rename needs none), and the
        // entries that read stay in the history.
        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + QFileInfo(ziel).fileName() +
                               QStringLiteral(" nicht geschrieben: ") + fehler->grund());
        if (!QFile::rename(m_datei, ziel)) {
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
    const QString ziel = beiseiteZiel();
    const QString name = QFileInfo(m_datei).fileName();
    if (QFile::rename(m_datei, ziel) || QFile::copy(m_datei, ziel)) {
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
        m_sichernNachLaden = true;
        return;
    }
    m_schreiber->einreihen([datei = m_datei, kopie = m_eintraege] { schreiben(datei, kopie); });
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
    m_schreiber->abwarten();
    // The reading is done; what it found and the saves it held back are taken over now, not only
    // when the event loop comes round (it may not, at the end).
    if (m_laedt) {
        ladungUebernehmen();
        m_schreiber->abwarten();
    }
}

#include "moc_MacVerlaufStore.cpp"
