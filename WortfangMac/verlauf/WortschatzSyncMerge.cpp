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
#include <QCryptographicHash>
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

const Einstellung::Text& abgleichSchluessel(WortschatzSync::Teil teil)
{
    return teil == WortschatzSync::Teil::ersetzungen ? Einstellung::wortschatzAbgleichErsetzungen
                                                     : Einstellung::wortschatzAbgleichVokabular;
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
    // Kept across runs: the next one must know which side changed a part since. Written only when
    // it changed: every write rewrites the settings file.
    const std::optional<QString> neu = wert ? std::optional(fingerabdruck(teil, *wert)) : std::nullopt;
    if (neu != abgleichStand(teil)) {
        if (neu)
            abgleichSchluessel(teil).schreiben(m_einstellungen, *neu);
        else
            abgleichSchluessel(teil).entfernen(m_einstellungen);
    }
    (teil == Teil::ersetzungen ? m_zuletztErsetzungen : m_zuletztVokabular) = std::move(wert);
}

std::optional<QString> WortschatzSync::abgleichStand(Teil teil) const
{
    return abgleichSchluessel(teil).gespeichert(m_einstellungen);
}

void WortschatzSync::abgleichStaendeVergessen()
{
    for (const Teil teil : {Teil::ersetzungen, Teil::vokabular})
        merken(teil, std::nullopt);
}

QString WortschatzSync::fingerabdruck(Teil teil, const QString& wert)
{
    QByteArray bytes = wert.toUtf8();
    // The same rules in another spelling of their JSON are the same rules.
    if (teil == Teil::ersetzungen) {
        const Ersetzungsregel::Gelesen gelesen = Ersetzungsregel::dekodieren(bytes);
        if (gelesen.vollstaendig())
            bytes = Ersetzungsregel::kodieren(gelesen.regeln);
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64());
}

QDateTime WortschatzSync::jetztAufServer() const
{
    return m_uhr.jetzt().addMSecs(Einstellung::wortschatzUhrVersatz.lesen(m_einstellungen));
}

QDateTime WortschatzSync::aufServeruhr(const QDateTime& zeit) const
{
    // Stamped before this device knew the server's clock, a change may lie far ahead of it: it was
    // made no later than now.
    const QDateTime jetzt = jetztAufServer();
    return zeit > jetzt.addSecs(std::chrono::seconds(zukunftsSpielraum).count()) ? jetzt : zeit;
}

void WortschatzSync::serveruhrMerken()
{
    const std::optional<QDateTime> server = m_wolke->serverJetzt();
    if (!server)
        return;
    qint64 versatz = m_uhr.jetzt().msecsTo(*server);
    // The server names whole seconds, and its answer takes its time to come: within that the two
    // clocks agree, and two devices whose clocks are right must not seem apart by a second.
    const qint64 genauigkeit = std::chrono::milliseconds(uhrGenauigkeit).count();
    if (std::abs(versatz) <= genauigkeit)
        versatz = 0;
    const std::optional<qint64> bisher = Einstellung::wortschatzUhrVersatz.gespeichert(m_einstellungen);
    if (!bisher || (*bisher == 0) != (versatz == 0) || std::abs(*bisher - versatz) > genauigkeit)
        Einstellung::wortschatzUhrVersatz.schreiben(m_einstellungen, versatz);
}

void WortschatzSync::lokaleZeitstempelErgaenzen()
{
    const QDateTime jetzt = jetztAufServer();
    if (lokalerZeitstempel(Teil::ersetzungen) == ferneVergangenheit() && ersetzungenJsonText() != u"[]")
        m_einstellungen.set(tsSchluesselErsetzungen, jetzt);
    if (lokalerZeitstempel(Teil::vokabular) == ferneVergangenheit() && !vokabularText().isEmpty())
        m_einstellungen.set(tsSchluesselVokabular, jetzt);
}

WortschatzSync::Entscheidung WortschatzSync::entscheiden(Teil teil, const std::optional<QString>& serverWert,
                                                         const std::optional<QDateTime>& serverZeitFeld) const
{
    const QString lokal = lokalerWert(teil);
    const QString lokalFinger = fingerabdruck(teil, lokal);
    if (serverWert && fingerabdruck(teil, *serverWert) == lokalFinger)
        return {Richtung::gleich, {}};

    const QDateTime jetzt = jetztAufServer();
    const qint64 spielraum = std::chrono::seconds(zukunftsSpielraum).count();
    const QDateTime serverZeit = serverZeitFeld.value_or(ferneVergangenheit());
    // A time ahead of the server's own clock was never set by it: a device's clock that runs ahead
    // wrote it (an older version), or it is garbled.
    const bool ausDerZukunft = serverZeit > jetzt.addSecs(spielraum);
    const QDateTime glaubhaft = ausDerZukunft ? jetzt.addSecs(-spielraum) : serverZeit;
    const QDateTime lokalZeit = aufServeruhr(lokalerZeitstempel(teil));
    // What goes up is dated after what it replaces (older versions go by the record's time alone),
    // and not ahead of the server's clock.
    const QDateTime hochZeit = ausDerZukunft ? lokalZeit : std::max(lokalZeit, serverZeit.addMSecs(1));
    const Entscheidung uebernehmen{Richtung::uebernehmen, glaubhaft};
    const Entscheidung pushen{Richtung::pushen, hochZeit};

    const std::optional<QString> stand = abgleichStand(teil);
    if (!stand) {
        // Never matched with this record (a first run, another folder, seeds that let the record
        // win): the newer change time decides.
        if (glaubhaft > lokalZeit)
            return uebernehmen;
        return lokalZeit > glaubhaft ? pushen : Entscheidung{};
    }
    const bool lokalGeaendert = lokalFinger != *stand;
    const bool serverGeaendert = !serverWert || fingerabdruck(teil, *serverWert) != *stand;
    if (lokalGeaendert && !serverGeaendert)
        return pushen;
    if (!lokalGeaendert)
        return serverGeaendert ? uebernehmen : Entscheidung{};
    // Changed on both sides: the newer change wins. A record dated by a wrong clock says nothing of
    // when it changed, so the change made here holds.
    if (ausDerZukunft || lokalZeit > serverZeit)
        return pushen;
    return uebernehmen;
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
    const Entscheidung e = entscheiden(Teil::ersetzungen, datensatz.ersetzungenJSON, datensatz.ersetzungenGeaendertAm);
    if (e.richtung == Richtung::gleich) {
        merken(Teil::ersetzungen, ersetzungenJsonText());
    } else if (e.richtung == Richtung::uebernehmen) {
        const QDateTime server = e.zeit;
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
    } else if (e.richtung == Richtung::pushen) {
        const QString text = ersetzungenJsonText();
        if (!passt(text)) {
            zuGrossMelden();
            ergebnis.fehler = zuGrossText();
            return ergebnis;
        }
        datensatz.ersetzungenJSON = text;
        datensatz.ersetzungenGeaendertAm = e.zeit;
        ergebnis.pushen = true;
        ergebnis.gepushtesErsetzungenJSON = text;
    }
    return ergebnis;
}

void WortschatzSync::vokabularMergen(WortschatzDatensatz& datensatz, MergeErgebnis& ergebnis)
{
    const Entscheidung e = entscheiden(Teil::vokabular, datensatz.vokabularText, datensatz.vokabularGeaendertAm);
    if (e.richtung == Richtung::gleich) {
        merken(Teil::vokabular, vokabularText());
    } else if (e.richtung == Richtung::uebernehmen) {
        if (!datensatz.vokabularText)
            return;
        // Known as synced before the write, for the same reason as the rules.
        merken(Teil::vokabular, *datensatz.vokabularText);
        m_einstellungen.set(tsSchluesselVokabular, e.zeit);
        m_einstellungen.set(vokabularSchluessel, *datensatz.vokabularText);
    } else if (e.richtung == Richtung::pushen) {
        const QString text = vokabularText();
        datensatz.vokabularText = text;
        datensatz.vokabularGeaendertAm = e.zeit;
        ergebnis.pushen = true;
        ergebnis.gepushtesVokabular = text;
    }
}

WortschatzDatensatz WortschatzSync::neuerDatensatz(std::optional<QString>& problem) const
{
    WortschatzDatensatz datensatz;
    const QString regeln = ersetzungenJsonText();
    // Dated on the server's clock.
    if (passt(regeln)) {
        datensatz.ersetzungenJSON = regeln;
        datensatz.ersetzungenGeaendertAm = aufServeruhr(lokalerZeitstempel(Teil::ersetzungen));
    } else {
        zuGrossMelden();
        problem = zuGrossText();
    }
    datensatz.vokabularText = vokabularText();
    datensatz.vokabularGeaendertAm = aufServeruhr(lokalerZeitstempel(Teil::vokabular));
    datensatz.geraet = geraetName();
    return datensatz;
}
