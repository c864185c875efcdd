// The record and the merge of the vocabulary sync: which side changed a part since the base, what
// goes where, and the times that order two changes of one rule.
#include "verlauf/WortschatzSync.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/Steuerzeichen.h"
#include "textregeln/WortschatzVergleich.h"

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

WortschatzSync::Seiten WortschatzSync::geaendert(Teil teil, const QString& lokal,
                                                 const std::optional<QString>& server) const
{
    const std::optional<QString> stand = abgleichStand(teil);
    if (!stand)
        return {};
    return {true, fingerabdruck(teil, lokal) != *stand, !server || fingerabdruck(teil, *server) != *stand};
}

WortschatzSync::PartZeiten WortschatzSync::partZeiten(Teil teil, const std::optional<QDateTime>& serverZeitFeld) const
{
    const QDateTime jetzt = jetztAufServer();
    const qint64 spielraum = std::chrono::seconds(zukunftsSpielraum).count();
    const QDateTime serverZeit = serverZeitFeld.value_or(ferneVergangenheit());
    // A time ahead of the server's own clock was never set by it: a device's clock that ran ahead
    // wrote it (an older version), or it is garbled.
    const bool ausDerZukunft = serverZeit > jetzt.addSecs(spielraum);
    const QDateTime lokalZeit = aufServeruhr(lokalerZeitstempel(teil));
    // What goes up is dated after what it replaces (older versions go by the record's time when they
    // know no base), and not ahead of the server's clock.
    return {ausDerZukunft ? jetzt.addSecs(-spielraum) : serverZeit,
            ausDerZukunft ? lokalZeit : std::max(lokalZeit, serverZeit.addMSecs(1))};
}

WortschatzSync::MergeErgebnis WortschatzSync::mergen(WortschatzDatensatz& datensatz)
{
    MergeErgebnis ergebnis = ersetzungenMergen(datensatz);
    vokabularMergen(datensatz, ergebnis);
    if (ergebnis.vereintHier > 0 || ergebnis.vereintDort > 0) {
        const QString vereint = vereintHinweis(ergebnis.vereintHier, ergebnis.vereintDort);
        ergebnis.hinweis = ergebnis.hinweis ? vereint + QStringLiteral(" · ") + *ergebnis.hinweis : vereint;
    }
    return ergebnis;
}

WortschatzSync::MergeErgebnis WortschatzSync::ersetzungenMergen(WortschatzDatensatz& datensatz)
{
    MergeErgebnis ergebnis;
    const QString lokal = ersetzungenJsonText();
    const std::optional<QString>& server = datensatz.ersetzungenJSON;
    if (server && fingerabdruck(Teil::ersetzungen, *server) == fingerabdruck(Teil::ersetzungen, lokal)) {
        basisSetzen(Teil::ersetzungen, lokal);
        return ergebnis;
    }
    const PartZeiten zeiten = partZeiten(Teil::ersetzungen, datensatz.ersetzungenGeaendertAm);
    const QList<Ersetzungsregel> lokaleRegeln = Ersetzungsregel::dekodieren(lokal.toUtf8()).regeln;
    if (!server) {
        // The record holds no rules (they were too large where it was made): this device's go up.
        regelnHochladen(datensatz, lokaleRegeln, zeiten.hoch, ergebnis);
        return ergebnis;
    }

    // Rules that cannot be read are neither taken over nor merged, and the user hears of it: a
    // clean sync would hide that this device keeps other rules than the record.
    const QByteArray text = server->toUtf8();
    if (text.size() > ersetzungenGrenze) {
        DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Server-Ersetzungen über ") +
                               QString::number(ersetzungenGrenze) + QStringLiteral(" Bytes — übersprungen"));
        ergebnis.fehler = uebersetzt("Ersetzungen auf dem Server zu groß — nicht übernommen");
        return ergebnis;
    }
    const Ersetzungsregel::Gelesen gelesen = Ersetzungsregel::dekodieren(text);
    if (!gelesen.vollstaendig()) {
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

    const Seiten seiten = geaendert(Teil::ersetzungen, lokal, server);
    // Seeds since the base: the record decides about them, so the part is merged by entry.
    const bool einseitig = seiten.bekannt && m_stand.saatRegeln.isEmpty();
    if (einseitig && !seiten.hier) {
        regelnUebernehmen(datensatz, gelesen.regeln, zeiten.uebernommen);
        return ergebnis;
    }
    if (einseitig && !seiten.dort) {
        // The record is still the base (its content may have been lost with the stand: kept again).
        basisSetzen(Teil::ersetzungen, *server);
        bekannt(Teil::ersetzungen, lokal);
        regelnHochladen(datensatz, lokaleRegeln, zeiten.hoch, ergebnis);
        return ergebnis;
    }

    // Changed on both sides: by entry, from the base.
    std::optional<QList<Ersetzungsregel>> basisRegeln;
    if (const std::optional<QString> b = basis(Teil::ersetzungen))
        basisRegeln = Ersetzungsregel::dekodieren(b->toUtf8()).regeln;
    const Sprachprofil profil(Einstellungen::sprachCode());
    const WortschatzZusammenfuehrung::RegelVergleich vergleich{
        [&profil](const Ersetzungsregel& r) { return Wortschatz::vergleichsform(r.von.trimmed(), profil); },
        [this, &datensatz](const Ersetzungsregel& l, const Ersetzungsregel& s) {
            const std::optional<QDateTime> dort = serverRegelZeit(datensatz, s);
            return !dort || lokaleRegelZeit(l) > *dort;
        }};
    const WortschatzZusammenfuehrung::Regeln vereint =
        WortschatzZusammenfuehrung::regeln(basisRegeln, m_stand.saatRegeln, lokaleRegeln, gelesen.regeln, vergleich);
    ergebnis.hinweis = konfliktHinweis(vereint.konflikte);
    if (!basisRegeln) {
        ergebnis.vereintHier += WortschatzZusammenfuehrung::nurIn(vereint.regeln, gelesen.regeln);
        ergebnis.vereintDort += WortschatzZusammenfuehrung::nurIn(vereint.regeln, lokaleRegeln);
    }
    if (vereint.regeln == gelesen.regeln) {
        regelnUebernehmen(datensatz, gelesen.regeln, zeiten.uebernommen);
        return ergebnis;
    }
    // The record as read is the base from now on: this device holds all it brought in, so should
    // the save fail or meet another device's, what came from it is not taken for an addition here
    // (a removal made there meanwhile stays one).
    basisSetzen(Teil::ersetzungen, *server);
    const QString neu = QString::fromUtf8(Ersetzungsregel::kodieren(vereint.regeln));
    // Known before the write, for the same reason as a take-over.
    bekannt(Teil::ersetzungen, vereint.regeln != lokaleRegeln ? neu : lokal);
    if (vereint.regeln != lokaleRegeln) {
        regelZeitenNachfuehren(vereint.regeln, datensatz);
        Einstellungen::modusKennungenMigrieren();
        Ersetzungsregel::speichern(vereint.regeln, m_einstellungen);
        bekannt(Teil::ersetzungen, ersetzungenJsonText());
    }
    regelnHochladen(datensatz, vereint.regeln, zeiten.hoch, ergebnis);
    return ergebnis;
}

void WortschatzSync::regelnUebernehmen(const WortschatzDatensatz& datensatz, const QList<Ersetzungsregel>& regeln,
                                       const QDateTime& zeit)
{
    // The settings' change signal runs synchronously: whoever reports the write back to the sync
    // must already find the value known as synced, or the take-over would count as a local edit
    // and go back to the server.
    basisSetzen(Teil::ersetzungen, QString::fromUtf8(Ersetzungsregel::kodieren(regeln)));
    m_einstellungen.set(tsSchluesselErsetzungen, zeit);
    regelZeitenNachfuehren(regeln, datensatz);
    Einstellungen::modusKennungenMigrieren();
    Ersetzungsregel::speichern(regeln, m_einstellungen);
    basisSetzen(Teil::ersetzungen, ersetzungenJsonText());
}

void WortschatzSync::regelnHochladen(WortschatzDatensatz& datensatz, const QList<Ersetzungsregel>& regeln,
                                     const QDateTime& zeit, MergeErgebnis& ergebnis)
{
    const QString text = ersetzungenJsonText();
    if (!passt(text)) {
        zuGrossMelden();
        ergebnis.fehler = zuGrossText();
        return;
    }
    // Each rule with the time it came in: the record's for those it had, this device's for its own.
    QHash<QString, QDateTime> regelZeiten;
    for (const Ersetzungsregel& regel : regeln) {
        const QString kennung = WortschatzDatensatz::regelKennung(regel);
        regelZeiten.insert(kennung, datensatz.ersetzungenZeiten.contains(kennung)
                                        ? datensatz.ersetzungenZeiten.value(kennung)
                                        : lokaleRegelZeit(regel));
    }
    datensatz.ersetzungenJSON = text;
    datensatz.ersetzungenGeaendertAm = zeit;
    datensatz.ersetzungenZeiten = std::move(regelZeiten);
    ergebnis.pushen = true;
    ergebnis.gepushtesErsetzungenJSON = text;
}

std::optional<QString> WortschatzSync::konfliktHinweis(const QList<WortschatzZusammenfuehrung::Konflikt>& konflikte)
{
    QStringList ersetzt;
    QStringList beide;
    for (const WortschatzZusammenfuehrung::Konflikt& k : konflikte) {
        // With its spoken variants: two versions of a rule may differ in them alone, and the one
        // that went must be told apart from the one that stays.
        const QStringList formen = QStringList{k.ersetzt.von} + k.ersetzt.varianten.value_or(QStringList());
        const QString paar = QStringLiteral("„%1“ → „%2“").arg(formen.join(QStringLiteral(", ")), k.ersetzt.zu);
        (k.beideBehalten ? beide : ersetzt).append(paar);
    }
    // The log keeps no vocabulary: how many, not which.
    QStringList texte;
    if (!ersetzt.isEmpty()) {
        DiagnoseLog::schreiben(QStringLiteral("Wortschatz: ") + QString::number(ersetzt.size()) +
                               QStringLiteral(" Ersetzung(en) auf zwei Geräten geändert — die neuere Änderung gilt, "
                                              "die ältere ist ersetzt"));
        texte.append(ersetzt.size() == 1
                         ? uebersetzt("Ersetzung auf zwei Geräten geändert — die neuere Änderung gilt, %1 ist ersetzt")
                               .arg(ersetzt.first())
                         : uebersetzt("%1 Ersetzungen auf zwei Geräten geändert — jeweils gilt die neuere Änderung; "
                                      "ersetzt: %2")
                               .arg(ersetzt.size())
                               .arg(ersetzt.join(QStringLiteral(", "))));
    }
    if (!beide.isEmpty()) {
        DiagnoseLog::schreiben(QStringLiteral("Wortschatz: ") + QString::number(beide.size()) +
                               QStringLiteral(" Ersetzung(en) ohne gemeinsamen Stand verschieden — beide behalten"));
        texte.append(uebersetzt("Ersetzungen kamen von zwei Geräten verschieden — beide stehen in der Liste, die "
                                "neuere gilt; auch da: %1")
                         .arg(beide.join(QStringLiteral(", "))));
    }
    if (texte.isEmpty())
        return std::nullopt;
    return texte.join(QStringLiteral(" · "));
}

QString WortschatzSync::vereintHinweis(qsizetype hier, qsizetype dort)
{
    DiagnoseLog::schreiben(QStringLiteral("Wortschatz: ohne gemeinsamen Stand vereint — ") + QString::number(hier) +
                           QStringLiteral(" nur von hier, ") + QString::number(dort) +
                           QStringLiteral(" nur vom Server"));
    const auto eintraege = [](qsizetype n) {
        return n == 1 ? uebersetzt("1 Eintrag") : uebersetzt("%1 Einträge").arg(n);
    };
    QStringList teile;
    if (hier > 0)
        teile.append(uebersetzt("%1 nur von diesem Gerät").arg(eintraege(hier)));
    if (dort > 0)
        teile.append(uebersetzt("%1 nur vom Server").arg(eintraege(dort)));
    return uebersetzt("Ohne gemeinsamen Stand abgeglichen, beide Listen vereint: %1 — was ein Gerät vorher "
                      "entfernt hatte, kann so wieder da sein")
        .arg(teile.join(QStringLiteral(", ")));
}

void WortschatzSync::vokabularMergen(WortschatzDatensatz& datensatz, MergeErgebnis& ergebnis)
{
    const QString lokal = vokabularText();
    const std::optional<QString>& server = datensatz.vokabularText;
    if (server && fingerabdruck(Teil::vokabular, *server) == fingerabdruck(Teil::vokabular, lokal)) {
        basisSetzen(Teil::vokabular, lokal);
        return;
    }
    const PartZeiten zeiten = partZeiten(Teil::vokabular, datensatz.vokabularGeaendertAm);
    const auto hochladen = [&](const QString& text) {
        datensatz.vokabularText = text;
        datensatz.vokabularGeaendertAm = zeiten.hoch;
        ergebnis.pushen = true;
        ergebnis.gepushtesVokabular = text;
    };
    if (!server) {
        hochladen(lokal);
        return;
    }
    const Seiten seiten = geaendert(Teil::vokabular, lokal, server);
    const bool einseitig = seiten.bekannt && m_stand.saatBegriffe.isEmpty();
    QString neu;
    if (einseitig && !seiten.hier) {
        neu = *server;
    } else if (einseitig && !seiten.dort) {
        neu = lokal;
    } else {
        const std::optional<QString> basisText = basis(Teil::vokabular);
        neu = WortschatzZusammenfuehrung::vokabular(basisText, m_stand.saatBegriffe, lokal, *server);
        if (!basisText) {
            const QStringList begriffe = Einstellungen::wortschatzBegriffe(neu);
            ergebnis.vereintHier +=
                WortschatzZusammenfuehrung::nurIn(begriffe, Einstellungen::wortschatzBegriffe(*server));
            ergebnis.vereintDort +=
                WortschatzZusammenfuehrung::nurIn(begriffe, Einstellungen::wortschatzBegriffe(lokal));
        }
    }

    if (neu == *server) {
        // Known as synced before the write, for the same reason as the rules.
        basisSetzen(Teil::vokabular, neu);
        m_einstellungen.set(tsSchluesselVokabular, zeiten.uebernommen);
        m_einstellungen.set(vokabularSchluessel, neu);
        return;
    }
    // The record as read is the base from now on, as for the rules.
    basisSetzen(Teil::vokabular, *server);
    bekannt(Teil::vokabular, neu);
    if (neu != lokal)
        m_einstellungen.set(vokabularSchluessel, neu);
    hochladen(neu);
}

WortschatzDatensatz WortschatzSync::neuerDatensatz(std::optional<QString>& problem) const
{
    WortschatzDatensatz datensatz;
    const QString regeln = ersetzungenJsonText();
    // Dated on the server's clock.
    if (passt(regeln)) {
        datensatz.ersetzungenJSON = regeln;
        datensatz.ersetzungenGeaendertAm = aufServeruhr(lokalerZeitstempel(Teil::ersetzungen));
        for (const Ersetzungsregel& regel : Ersetzungsregel::dekodieren(regeln.toUtf8()).regeln)
            datensatz.ersetzungenZeiten.insert(WortschatzDatensatz::regelKennung(regel), lokaleRegelZeit(regel));
    } else {
        zuGrossMelden();
        problem = zuGrossText();
    }
    datensatz.vokabularText = vokabularText();
    datensatz.vokabularGeaendertAm = aufServeruhr(lokalerZeitstempel(Teil::vokabular));
    datensatz.geraet = geraetName();
    return datensatz;
}
