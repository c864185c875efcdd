// What the vocabulary sync keeps between runs (the base of each part, when each rule came, the
// seeds the record decides about) and the server's clock its times are kept on.
#include "verlauf/WortschatzSync.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

namespace {

const Einstellung::Text& abgleichSchluessel(WortschatzSync::Teil teil)
{
    return teil == WortschatzSync::Teil::ersetzungen ? Einstellung::wortschatzAbgleichErsetzungen
                                                     : Einstellung::wortschatzAbgleichVokabular;
}

} // namespace

const std::optional<QString>& WortschatzSync::zuletztAbgeglichen(Teil teil) const
{
    return teil == Teil::ersetzungen ? m_zuletztErsetzungen : m_zuletztVokabular;
}

void WortschatzSync::bekannt(Teil teil, std::optional<QString> wert)
{
    (teil == Teil::ersetzungen ? m_zuletztErsetzungen : m_zuletztVokabular) = std::move(wert);
}

void WortschatzSync::basisSetzen(Teil teil, const QString& wert)
{
    // Kept across runs: the next one must know which side changed a part since, and what. The
    // fingerprint stays in the settings as versions before read it, and says whether the content
    // kept beside it is still the one that matched. Written only when it changed: every write
    // rewrites the settings file.
    const QString finger = fingerabdruck(teil, wert);
    if (abgleichStand(teil) != finger)
        abgleichSchluessel(teil).schreiben(m_einstellungen, finger);
    std::optional<QString>& inhalt = teil == Teil::ersetzungen ? m_stand.ersetzungen : m_stand.vokabular;
    const bool saat = teil == Teil::ersetzungen ? !m_stand.saatRegeln.isEmpty() : !m_stand.saatBegriffe.isEmpty();
    if (inhalt != wert || saat) {
        inhalt = wert;
        // The record has decided about the seeds.
        if (teil == Teil::ersetzungen)
            m_stand.saatRegeln.clear();
        else
            m_stand.saatBegriffe.clear();
        standSichern();
    }
    bekannt(teil, wert);
}

std::optional<QString> WortschatzSync::abgleichStand(Teil teil) const
{
    return abgleichSchluessel(teil).gespeichert(m_einstellungen);
}

std::optional<QString> WortschatzSync::basis(Teil teil) const
{
    const std::optional<QString>& inhalt = teil == Teil::ersetzungen ? m_stand.ersetzungen : m_stand.vokabular;
    const std::optional<QString> finger = abgleichStand(teil);
    // A content the fingerprint does not name is of another stand (a version before wrote the
    // fingerprint alone, or the settings were reset): it is no base.
    if (!inhalt || !finger || fingerabdruck(teil, *inhalt) != *finger)
        return std::nullopt;
    return inhalt;
}

void WortschatzSync::abgleichStaendeVergessen()
{
    for (const Teil teil : {Teil::ersetzungen, Teil::vokabular}) {
        abgleichSchluessel(teil).entfernen(m_einstellungen);
        bekannt(teil, std::nullopt);
    }
    if (m_stand.ersetzungen || m_stand.vokabular) {
        m_stand.ersetzungen.reset();
        m_stand.vokabular.reset();
        standSichern();
    }
}

void WortschatzSync::standSichern()
{
    const std::optional<AtomareDatei::Fehler> fehler = m_stand.sichern(m_standDatei);
    if (!fehler) {
        m_standUngesichert = false;
        return;
    }
    // The stand in memory holds for this process; after a restart the base is older than the
    // fingerprint, and the next merge joins the lists. Told once, not at every write.
    if (m_standUngesichert)
        return;
    m_standUngesichert = true;
    DiagnoseLog::schreiben(QStringLiteral("Wortschatz: ") + QFileInfo(m_standDatei).fileName() +
                           QStringLiteral(" nicht geschrieben: ") + fehler->grund());
    merken(QCoreApplication::translate("WortschatzSync",
                                       "Abgleichstand nicht gespeichert (%1) — nach einem Neustart vereint dieses "
                                       "Gerät beide Listen ohne gemeinsamen Stand")
               .arg(fehler->ursache()));
}

void WortschatzSync::regelZeitenNachfuehren(const QList<Ersetzungsregel>& regeln,
                                            const std::optional<WortschatzDatensatz>& von)
{
    const bool serveruhr = Einstellung::wortschatzUhrVersatz.gespeichert(m_einstellungen).has_value();
    const WortschatzStand::Zeit jetzt{serveruhr ? jetztAufServer() : m_uhr.jetzt(), serveruhr};
    QHash<QString, WortschatzStand::Zeit> zeiten;
    for (const Ersetzungsregel& regel : regeln) {
        const QString kennung = WortschatzDatensatz::regelKennung(regel);
        if (const auto alt = m_stand.regelZeiten.constFind(kennung); alt != m_stand.regelZeiten.cend())
            zeiten.insert(kennung, *alt);
        else if (von)
            zeiten.insert(kennung, {serverRegelZeit(*von, regel).value_or(jetztAufServer()), true});
        else
            zeiten.insert(kennung, jetzt);
    }
    if (zeiten == m_stand.regelZeiten)
        return;
    m_stand.regelZeiten = std::move(zeiten);
    standSichern();
}

QDateTime WortschatzSync::lokaleRegelZeit(const Ersetzungsregel& regel) const
{
    const auto it = m_stand.regelZeiten.constFind(WortschatzDatensatz::regelKennung(regel));
    if (it == m_stand.regelZeiten.cend())
        return aufServeruhr(lokalerZeitstempel(Teil::ersetzungen));
    // Stamped before this device knew the server's clock: set to it now.
    const qint64 versatz = it->aufServeruhr ? 0 : Einstellung::wortschatzUhrVersatz.lesen(m_einstellungen);
    return aufServeruhr(it->zeit.addMSecs(versatz));
}

std::optional<QDateTime> WortschatzSync::serverRegelZeit(const WortschatzDatensatz& datensatz,
                                                         const Ersetzungsregel& regel) const
{
    const QString kennung = WortschatzDatensatz::regelKennung(regel);
    const QDateTime zeit = datensatz.ersetzungenZeiten.contains(kennung)
                               ? datensatz.ersetzungenZeiten.value(kennung)
                               : datensatz.ersetzungenGeaendertAm.value_or(ferneVergangenheit());
    // Ahead of the server's own clock it was never set by it: a clock that ran ahead wrote it, and
    // it says nothing of when the rule changed.
    if (zeit > jetztAufServer().addSecs(std::chrono::seconds(zukunftsSpielraum).count()))
        return std::nullopt;
    return zeit;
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
    // Stamped while this device's clock ran ahead of what it knew of the server's, a change may lie
    // far ahead of it: it was made no later than now.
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
