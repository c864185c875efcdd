#include "verlauf/MacVerlaufStore.h"

#include "grund/DiagnoseLog.h"
#include "grund/LieferSchlange.h"
#include "grund/Werksvorgaben.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void schreiben(const QString& datei, const QList<MacVerlaufEintrag>& eintraege)
{
    const QByteArray json = MacVerlaufEintrag::kodieren(eintraege);
    QDir().mkpath(QFileInfo(datei).absolutePath());
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size() || !f.commit())
        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: Schreiben fehlgeschlagen — ") + f.errorString());
}

} // namespace

MacVerlaufStore& MacVerlaufStore::shared()
{
    // Kept for the whole process; the end of the application drains its writer.
    static MacVerlaufStore* store = new MacVerlaufStore(Werksvorgaben::verlaufURL());
    return *store;
}

MacVerlaufStore::MacVerlaufStore(const QString& datei, QObject* parent)
    : QObject(parent)
    , m_datei(datei)
    , m_schreiber(
          std::make_unique<LieferSchlange>(QStringLiteral("de.wortfang.verlauf-schreiben"), QThread::NormalPriority))
{
    laden();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MacVerlaufStore::abwarten);
}

MacVerlaufStore::~MacVerlaufStore()
{
    abwarten();
}

void MacVerlaufStore::laden()
{
    QFile f(m_datei);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        unlesbarBeiseite(f.errorString());
        return;
    }
    const QByteArray daten = f.readAll();
    f.close();
    auto gelesen = MacVerlaufEintrag::dekodieren(daten);
    if (!gelesen) {
        unlesbarBeiseite(QStringLiteral("kein gültiges JSON-Array von Einträgen"));
        return;
    }
    m_eintraege = std::move(*gelesen);
}

void MacVerlaufStore::unlesbarBeiseite(const QString& grund)
{
    const QString stempel = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString ziel = m_datei + QStringLiteral(".unlesbar-") + stempel;
    for (int n = 2; QFileInfo::exists(ziel); ++n)
        ziel = m_datei + QStringLiteral(".unlesbar-") + stempel + u'-' + QString::number(n);
    const QString name = QFileInfo(m_datei).fileName();
    if (QFile::rename(m_datei, ziel) || QFile::copy(m_datei, ziel)) {
        m_beiseite = ziel;
        DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + name + QStringLiteral(" unlesbar (") + grund +
                               QStringLiteral(") — beiseitegelegt als ") + QFileInfo(ziel).fileName() +
                               QStringLiteral(", der Verlauf beginnt leer"));
        return;
    }
    m_schreibenGesperrt = true;
    DiagnoseLog::schreiben(QStringLiteral("MacVerlaufStore: ") + name + QStringLiteral(" unlesbar (") + grund +
                           QStringLiteral(") und nicht beiseitezulegen — der Verlauf wird in dieser Sitzung nicht "
                                          "gespeichert"));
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
        m_eintraege[i] = std::move(e);
        Q_EMIT eintraegeGeaendert();
        sichern();
        return;
    }
}

void MacVerlaufStore::abwarten()
{
    m_schreiber->abwarten();
}
