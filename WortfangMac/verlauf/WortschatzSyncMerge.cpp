// The record and the merge of the vocabulary sync: what each part's change time says, and which
// side's value wins.
#include "verlauf/WortschatzSync.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/Steuerzeichen.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("WortschatzSync", text);
}

QString zuGrossText()
{
    return uebersetzt("Ersetzungsliste zu groß für den Abgleich");
}

void zuGrossMelden()
{
    DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Ersetzungen über ") +
                           QString::number(WortschatzSync::ersetzungenGrenze) +
                           QStringLiteral(" Bytes — nicht hochgeladen"));
}

bool passt(const QString& text)
{
    return text.toUtf8().size() <= WortschatzSync::ersetzungenGrenze;
}

bool mitSteuerzeichen(const Ersetzungsregel& regel)
{
    const QStringList varianten = regel.varianten.value_or(QStringList());
    return Steuerzeichen::enthalten(regel.von) || Steuerzeichen::enthalten(regel.zu) ||
           std::any_of(varianten.cbegin(), varianten.cend(),
                       [](const QString& form) { return Steuerzeichen::enthalten(form); });
}

} // namespace

QDateTime WortschatzSync::ferneVergangenheit()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString WortschatzSync::geraetName()
{
    const QString name = QSysInfo::machineHostName().trimmed();
    return name.isEmpty() ? uebersetzt("Rechner") : name;
}

QString WortschatzSync::ersetzungenJsonText() const
{
    // The rules go through the settings code's guarded first access, which migrates old mode ids.
    Einstellungen::modusKennungenMigrieren();
    const std::optional<QByteArray> daten = m_einstellungen.data(Ersetzungsregel::schluessel);
    if (!daten)
        return QStringLiteral("[]");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*daten);
    if (utf8.hasError())
        return QStringLiteral("[]");
    return text;
}

QString WortschatzSync::vokabularText() const
{
    return Einstellung::customVocabulary.lesen(m_einstellungen);
}

QString WortschatzSync::lokalerWert(Teil teil) const
{
    return teil == Teil::ersetzungen ? ersetzungenJsonText() : vokabularText();
}

QDateTime WortschatzSync::lokalerZeitstempel(Teil teil) const
{
    const QString& schluessel = teil == Teil::ersetzungen ? tsSchluesselErsetzungen : tsSchluesselVokabular;
    return m_einstellungen.date(schluessel).value_or(ferneVergangenheit());
}

const std::optional<QString>& WortschatzSync::zuletztAbgeglichen(Teil teil) const
{
    return teil == Teil::ersetzungen ? m_zuletztErsetzungen : m_zuletztVokabular;
}

void WortschatzSync::merken(Teil teil, std::optional<QString> wert)
{
    (teil == Teil::ersetzungen ? m_zuletztErsetzungen : m_zuletztVokabular) = std::move(wert);
}

void WortschatzSync::lokaleZeitstempelErgaenzen()
{
    const QDateTime jetzt = m_uhr.jetzt();
    if (lokalerZeitstempel(Teil::ersetzungen) == ferneVergangenheit() && ersetzungenJsonText() != u"[]")
        m_einstellungen.set(tsSchluesselErsetzungen, jetzt);
    if (lokalerZeitstempel(Teil::vokabular) == ferneVergangenheit() && !vokabularText().isEmpty())
        m_einstellungen.set(tsSchluesselVokabular, jetzt);
}

QDateTime WortschatzSync::vergleichsZeit(const QDateTime& zeit) const
{
    // A time from the future (a device whose clock runs ahead, a garbled record) cannot be placed,
    // and believed it would win over every later edit of the user. So it counts as a moment ago:
    // what was changed here within the last minutes wins over it, what was changed before loses,
    // and what is taken over with it is not dated ahead of later changes.
    const QDateTime jetzt = m_uhr.jetzt();
    const qint64 spielraum = std::chrono::seconds(zukunftsSpielraum).count();
    return zeit > jetzt.addSecs(spielraum) ? jetzt.addSecs(-spielraum) : zeit;
}

WortschatzSync::MergeErgebnis WortschatzSync::mergen(WortschatzDatensatz& datensatz)
{
    MergeErgebnis ergebnis = ersetzungenMergen(datensatz);
    vokabularMergen(datensatz, ergebnis);
    return ergebnis;
}

WortschatzSync::MergeErgebnis WortschatzSync::ersetzungenMergen(WortschatzDatensatz& datensatz)
{
    MergeErgebnis ergebnis;
    const QDateTime server = vergleichsZeit(datensatz.ersetzungenGeaendertAm.value_or(ferneVergangenheit()));
    const QDateTime lokal = vergleichsZeit(lokalerZeitstempel(Teil::ersetzungen));
    if (server > lokal) {
        // Rules that cannot be read are not taken over, and the user hears of it: a clean sync
        // would hide that this device keeps other rules than the record.
        const QByteArray text = datensatz.ersetzungenJSON.value_or(QString()).toUtf8();
        if (text.size() > ersetzungenGrenze) {
            DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Server-Ersetzungen über ") +
                                   QString::number(ersetzungenGrenze) + QStringLiteral(" Bytes — übersprungen"));
            ergebnis.fehler = uebersetzt("Ersetzungen auf dem Server zu groß — nicht übernommen");
            return ergebnis;
        }
        const Ersetzungsregel::Gelesen gelesen = Ersetzungsregel::dekodieren(text);
        if (!datensatz.ersetzungenJSON || !gelesen.vollstaendig()) {
            DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Server-Ersetzungen nicht dekodierbar — übersprungen"));
            ergebnis.fehler = uebersetzt("Ersetzungen auf dem Server unlesbar — nicht übernommen");
            return ergebnis;
        }
        // A rule's replacement is pasted into other programs: one that would carry control characters
        // there is refused with the whole list, as an unreadable one is.
        if (std::any_of(gelesen.regeln.cbegin(), gelesen.regeln.cend(), mitSteuerzeichen)) {
            DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Server-Ersetzungen mit Steuerzeichen — übersprungen"));
            ergebnis.fehler = uebersetzt("Ersetzungen auf dem Server enthalten Steuerzeichen — nicht übernommen");
            return ergebnis;
        }
        // The settings' change signal runs synchronously: whoever reports the write back to the
        // sync must already find the value known as synced, or the take-over would count as a
        // local edit and go back to the server.
        merken(Teil::ersetzungen, QString::fromUtf8(Ersetzungsregel::kodieren(gelesen.regeln)));
        m_einstellungen.set(tsSchluesselErsetzungen, server);
        Einstellungen::modusKennungenMigrieren();
        Ersetzungsregel::speichern(gelesen.regeln, m_einstellungen);
        merken(Teil::ersetzungen, ersetzungenJsonText());
    } else if (lokal > server) {
        const QString text = ersetzungenJsonText();
        if (!passt(text)) {
            zuGrossMelden();
            ergebnis.fehler = zuGrossText();
            return ergebnis;
        }
        datensatz.ersetzungenJSON = text;
        datensatz.ersetzungenGeaendertAm = lokal;
        ergebnis.pushen = true;
        ergebnis.gepushtesErsetzungenJSON = text;
    }
    return ergebnis;
}

void WortschatzSync::vokabularMergen(WortschatzDatensatz& datensatz, MergeErgebnis& ergebnis)
{
    const QDateTime server = vergleichsZeit(datensatz.vokabularGeaendertAm.value_or(ferneVergangenheit()));
    const QDateTime lokal = vergleichsZeit(lokalerZeitstempel(Teil::vokabular));
    if (server > lokal) {
        if (!datensatz.vokabularText)
            return;
        // Known as synced before the write, for the same reason as the rules.
        merken(Teil::vokabular, *datensatz.vokabularText);
        m_einstellungen.set(tsSchluesselVokabular, server);
        m_einstellungen.set(vokabularSchluessel, *datensatz.vokabularText);
    } else if (lokal > server) {
        const QString text = vokabularText();
        datensatz.vokabularText = text;
        datensatz.vokabularGeaendertAm = lokal;
        ergebnis.pushen = true;
        ergebnis.gepushtesVokabular = text;
    }
}

WortschatzDatensatz WortschatzSync::neuerDatensatz(std::optional<QString>& problem) const
{
    WortschatzDatensatz datensatz;
    const QString regeln = ersetzungenJsonText();
    if (passt(regeln)) {
        datensatz.ersetzungenJSON = regeln;
        datensatz.ersetzungenGeaendertAm = lokalerZeitstempel(Teil::ersetzungen);
    } else {
        zuGrossMelden();
        problem = zuGrossText();
    }
    datensatz.vokabularText = vokabularText();
    datensatz.vokabularGeaendertAm = lokalerZeitstempel(Teil::vokabular);
    datensatz.geraet = geraetName();
    return datensatz;
}
