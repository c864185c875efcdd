#include "verlauf/MacVerlaufStore.h"

#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/LieferSchlange.h"
#include "grund/Pfade.h"
#include "grund/Speicherwarnung.h"
#include "grund/Werksvorgaben.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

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
                      {fehler->grund()}));
}

// The entries of the file one by one: those that read, and those that do not, as they stand. None
// when the file is no JSON array at all.
struct Gelesen {
    QList<MacVerlaufEintrag> gut;
    QJsonArray schlecht;
};

std::optional<Gelesen> lesen(const QByteArray& daten)
{
    QJsonParseError fehler{};
    const QJsonDocument dokument = QJsonDocument::fromJson(daten, &fehler);
    if (fehler.error != QJsonParseError::NoError || !dokument.isArray())
        return std::nullopt;
    Gelesen gelesen;
    for (const QJsonValue& wert : dokument.array()) {
        std::optional<MacVerlaufEintrag> eintrag;
        if (wert.isObject())
            eintrag = MacVerlaufEintrag::ausJson(wert.toObject());
        if (eintrag)
            gelesen.gut.append(std::move(*eintrag));
        else
            gelesen.schlecht.append(wert);
    }
    return gelesen;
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
    std::optional<Gelesen> gelesen = lesen(daten);
    if (!gelesen) {
        unlesbarBeiseite(QStringLiteral("kein gültiges JSON-Array von Einträgen"));
        return;
    }
    m_eintraege = std::move(gelesen->gut);
    if (!gelesen->schlecht.isEmpty())
        eintraegeBeiseite(gelesen->schlecht);
}

QString MacVerlaufStore::beiseiteZiel() const
{
    const QString stempel = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString ziel = m_datei + QStringLiteral(".unlesbar-") + stempel;
    for (int n = 2; QFileInfo::exists(ziel); ++n)
        ziel = m_datei + QStringLiteral(".unlesbar-") + stempel + u'-' + QString::number(n);
    return ziel;
}

void MacVerlaufStore::eintraegeBeiseite(const QJsonArray& schlecht)
{
    const QString name = QFileInfo(m_datei).fileName();
    const QString ziel = beiseiteZiel();
    const QString anzahl = QString::number(schlecht.size());
    const QByteArray json = QJsonDocument(schlecht).toJson(QJsonDocument::Compact);
    if (const auto fehler = AtomareDatei::schreiben(ziel, json, ablage)) {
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
}

#include "moc_MacVerlaufStore.cpp"
