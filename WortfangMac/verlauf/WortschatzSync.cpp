#include "verlauf/WortschatzSync.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "textregeln/StarterWortschatz.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

using Fehlerart = WortschatzWolke::Fehlerart;

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("WortschatzSync", text);
}

// The delayed run after a local change: dropped when the token is cancelled by the next change or
// the sync's end.
QCoro::Task<> verzoegert(QPointer<WortschatzSync> sync, Uhr& uhr, Abbruch abbruch)
{
    const bool geschlafen = co_await schlafen(uhr, WortschatzSync::verzoegerung, abbruch);
    if (!geschlafen || !sync || abbruch.abgebrochen())
        co_return;
    co_await sync->abgleichen();
}

} // namespace

const QString WortschatzSync::schalterSchluessel = Einstellung::wortschatzSync.name();
const QString WortschatzSync::tsSchluesselErsetzungen = Einstellung::wortschatzTSErsetzungen.name();
const QString WortschatzSync::tsSchluesselVokabular = Einstellung::wortschatzTSVokabular.name();
const QString WortschatzSync::vokabularSchluessel = Einstellung::customVocabulary.name();

WortschatzSync::WortschatzSync(UserDefaults& einstellungen, Uhr& uhr, std::unique_ptr<WortschatzWolke> wolke,
                               QString standDatei, QObject* parent)
    : QObject(parent)
    , m_einstellungen(einstellungen)
    , m_uhr(uhr)
    , m_wolke(std::move(wolke))
    , m_verzoegerung(m_leben.kind())
    , m_standDatei(std::move(standDatei))
    , m_stand(WortschatzStand::laden(m_standDatei))
{}

WortschatzSync::~WortschatzSync()
{
    m_leben.abbrechen();
}

WortschatzSync& WortschatzSync::shared()
{
    // Kept for the whole process.
    static WortschatzSync* instanz =
        new WortschatzSync(Einstellung::speicher(), Uhr::system(), std::make_unique<WebDavWolke>(Uhr::system()),
                           WortschatzStand::standardDatei());
    return *instanz;
}

bool WortschatzSync::eingeschaltetGesetzt() const
{
    return Einstellung::wortschatzSync.lesen(m_einstellungen);
}

void WortschatzSync::starten()
{
    if (m_gestartet)
        return;
    m_gestartet = true;
    if (auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(anwendung, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState zustand) {
            if (zustand == Qt::ApplicationActive)
                QCoro::Task<> lauf = geschuetzterLauf();
        });
    }
    m_wecker = m_uhr.wecker();
    connect(m_wecker.get(), &Wecker::abgelaufen, this, [this] { QCoro::Task<> lauf = geschuetzterLauf(); });
    m_wecker->starten(intervall, true);
    QCoro::Task<> lauf = geschuetzterLauf();
}

QCoro::Task<> WortschatzSync::geschuetzterLauf()
{
    if (!eingeschaltetGesetzt())
        co_return;
    co_await abgleichen();
}

void WortschatzSync::lokaleAenderung(Teil teil)
{
    const std::optional<QString>& gemerkt = zuletztAbgeglichen(teil);
    if (gemerkt && *gemerkt == lokalerWert(teil))
        return;
    // Stamped also while the sync is off: switched on later, the change must still be ordered
    // against another device's change of the same rule. On the server's clock, as far as the last
    // run knew it.
    m_einstellungen.set(teil == Teil::ersetzungen ? tsSchluesselErsetzungen : tsSchluesselVokabular, jetztAufServer());
    // Each rule keeps when it came: two devices that both changed one rule are told apart by that.
    if (teil == Teil::ersetzungen)
        regelZeitenNachfuehren(Ersetzungsregel::dekodieren(ersetzungenJsonText().toUtf8()).regeln);
    if (!eingeschaltetGesetzt())
        return;
    m_verzoegerung.abbrechen();
    m_verzoegerung = m_leben.kind();
    QCoro::Task<> lauf = verzoegert(this, m_uhr, m_verzoegerung);
}

void WortschatzSync::zeitstempelZuruecksetzen()
{
    const QDateTime frueh = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    m_einstellungen.set(tsSchluesselErsetzungen, frueh);
    m_einstellungen.set(tsSchluesselVokabular, frueh);
    // The seeds are no change of the user's: they count as known to the record, which decides
    // whether they stay (a seed the user deleted on another device stays deleted). Only the seeds
    // themselves: what the user typed and has not synced yet is a change like any other.
    const std::optional<QString> basisRegeln = basis(Teil::ersetzungen);
    const QList<Ersetzungsregel> vorher =
        basisRegeln ? Ersetzungsregel::dekodieren(basisRegeln->toUtf8()).regeln : QList<Ersetzungsregel>();
    const QList<Ersetzungsregel> lokal = Ersetzungsregel::dekodieren(ersetzungenJsonText().toUtf8()).regeln;
    const QStringList vorherBegriffe = Einstellungen::wortschatzBegriffe(basis(Teil::vokabular).value_or(QString()));
    const QStringList begriffe = Einstellungen::wortschatzBegriffe(vokabularText());
    bool neu = false;
    for (const StarterWortschatz::Saat& saat : StarterWortschatz::saaten()) {
        for (const Ersetzungsregel& regel : saat.regeln) {
            if (lokal.contains(regel) && !vorher.contains(regel) && !m_stand.saatRegeln.contains(regel)) {
                m_stand.saatRegeln.append(regel);
                neu = true;
            }
        }
        for (const QString& begriff : saat.begriffe) {
            if (begriffe.contains(begriff) && !vorherBegriffe.contains(begriff) &&
                !m_stand.saatBegriffe.contains(begriff)) {
                m_stand.saatBegriffe.append(begriff);
                neu = true;
            }
        }
    }
    if (neu)
        standSichern();
}

QCoro::Task<> WortschatzSync::eingeschaltet()
{
    QPointer<WortschatzSync> selbst(this);
    setLetzterFehler(std::nullopt);
    auto pruefung = kontoPruefen();
    const bool nutzbar = co_await pruefung;
    if (!selbst || !nutzbar)
        co_return;
    co_await abgleichen();
}

void WortschatzSync::passwortGeaendert()
{
    ++m_zugang;
    setLetzterFehler(std::nullopt);
}

void WortschatzSync::zugangGeaendert()
{
    ++m_zugang;
    ++m_ordner;
    setLetzterFehler(std::nullopt);
    // Another folder holds another record: what matched the old one says nothing of it.
    abgleichStaendeVergessen();
    // The last run's time was the old server's.
    if (m_letzterAbgleich) {
        m_letzterAbgleich.reset();
        Q_EMIT letzterAbgleichGeaendert();
    }
}

QCoro::Task<bool> WortschatzSync::kontoPruefen()
{
    QPointer<WortschatzSync> selbst(this);
    const quint64 zugang = m_zugang;
    auto anfrage = m_wolke->kontoStatus(m_leben);
    const auto status = co_await anfrage;
    if (!selbst)
        co_return false;
    // An answer about the access before its change says nothing of the new one.
    const bool ueberholt = zugang != m_zugang;
    if (!status) {
        DiagnoseLog::schreiben(QStringLiteral("Wortschatz: accountStatus fehlgeschlagen: ") +
                               status.error().beschreibung);
        if (!ueberholt)
            setLetzterFehler(fehlerText(status.error()));
        co_return false;
    }
    if (ueberholt)
        co_return false;
    if (const std::optional<QString> text = kontoText(*status)) {
        setLetzterFehler(*text);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> WortschatzSync::abgleichen()
{
    if (!eingeschaltetGesetzt() || m_aktiv)
        co_return;
    setAktiv(true);
    QPointer<WortschatzSync> selbst(this);
    const Abbruch abbruch = m_leben;
    const quint64 zugang = m_zugang;
    const quint64 ordner = m_ordner;

    auto pruefung = kontoPruefen();
    const bool nutzbar = co_await pruefung;
    if (!selbst)
        co_return;
    if (!nutzbar) {
        setAktiv(false);
        co_return;
    }
    serveruhrMerken();
    lokaleZeitstempelErgaenzen();
    // Read anew: what was kept may have been lost or damaged since. Not when it could not be
    // written: the file then holds an older stand than this one.
    if (!m_standUngesichert)
        m_stand = WortschatzStand::laden(m_standDatei);

    auto abruf = m_wolke->holen(abbruch);
    auto geholt = co_await abruf;
    if (!selbst)
        co_return;

    if (!geholt && geholt.error().art == Fehlerart::nichtGefunden) {
        std::optional<QString> problem;
        const WortschatzDatensatz neu = neuerDatensatz(problem);
        auto anlegen = m_wolke->sichern(neu, abbruch);
        const auto angelegt = co_await anlegen;
        if (!selbst)
            co_return;
        if (!angelegt) {
            // Another device made the record at the same moment: joined with it, as after a save
            // that met another's.
            if (angelegt.error().art == Fehlerart::konflikt && angelegt.error().serverDatensatz && zugang == m_zugang) {
                co_await nachKonflikt(std::nullopt, *angelegt.error().serverDatensatz, abbruch, zugang, ordner);
                co_return;
            }
            scheitern(angelegt.error(), zugang);
            co_return;
        }
        MergeErgebnis ergebnis;
        ergebnis.pushen = true;
        ergebnis.fehler = problem;
        if (!problem)
            ergebnis.gepushtesErsetzungenJSON = neu.ersetzungenJSON;
        ergebnis.gepushtesVokabular = neu.vokabularText;
        abschliessen(ergebnis, zugang, ordner);
        co_return;
    }
    if (!geholt) {
        scheitern(geholt.error(), zugang);
        co_return;
    }
    // The folder was saved anew while its record came: it is another folder's, and merging it
    // would make it the base against which the new folder's record is taken.
    if (zugang != m_zugang) {
        setAktiv(false);
        co_return;
    }

    WortschatzDatensatz datensatz = *geholt;
    const MergeErgebnis erstes = mergen(datensatz);
    if (!erstes.pushen) {
        abschliessen(erstes, zugang, ordner);
        co_return;
    }
    datensatz.geraet = geraetName();
    auto speichern = m_wolke->sichern(datensatz, abbruch);
    const auto gesichert = co_await speichern;
    if (!selbst)
        co_return;
    if (gesichert) {
        abschliessen(erstes, zugang, ordner);
        co_return;
    }
    // What the merge did here (a rule replaced, lists joined) is told whatever becomes of the save.
    merken(erstes.hinweis);
    if (gesichert.error().art != Fehlerart::konflikt || !gesichert.error().serverDatensatz) {
        scheitern(gesichert.error(), zugang);
        co_return;
    }
    if (zugang != m_zugang) {
        setAktiv(false);
        co_return;
    }
    co_await nachKonflikt(erstes.fehler, *gesichert.error().serverDatensatz, abbruch, zugang, ordner);
}

QCoro::Task<> WortschatzSync::nachKonflikt(std::optional<QString> ersterFehler, WortschatzDatensatz server,
                                           Abbruch abbruch, quint64 zugang, quint64 ordner)
{
    QPointer<WortschatzSync> selbst(this);
    // Someone saved in between: merge once more with what is on the server now. The first merge
    // made the record it read the base, so what it brought in is no change of this device's.
    MergeErgebnis gemeinsam = mergen(server);
    if (!gemeinsam.fehler)
        gemeinsam.fehler = ersterFehler;
    if (!gemeinsam.pushen) {
        abschliessen(gemeinsam, zugang, ordner);
        co_return;
    }
    server.geraet = geraetName();
    auto nochmal = m_wolke->sichern(server, abbruch);
    const auto zweites = co_await nochmal;
    if (!selbst)
        co_return;
    if (!zweites) {
        merken(gemeinsam.hinweis);
        scheitern(zweites.error(), zugang);
        co_return;
    }
    abschliessen(gemeinsam, zugang, ordner);
}

void WortschatzSync::merken(const std::optional<QString>& hinweis)
{
    if (!hinweis || (m_unerzaehlt && m_unerzaehlt->contains(*hinweis)))
        return;
    m_unerzaehlt = m_unerzaehlt ? *m_unerzaehlt + QStringLiteral(" · ") + *hinweis : *hinweis;
}

void WortschatzSync::abschliessen(const MergeErgebnis& ergebnis, quint64 zugang, quint64 ordner)
{
    // What was saved is what both sides hold while the folder is the same: a password saved for it
    // meanwhile changes nothing of that, and a base left behind would take another device's removal
    // of what this one sent for a change of this device's.
    if (ordner == m_ordner) {
        if (ergebnis.gepushtesErsetzungenJSON)
            basisSetzen(Teil::ersetzungen, *ergebnis.gepushtesErsetzungenJSON);
        if (ergebnis.gepushtesVokabular)
            basisSetzen(Teil::vokabular, *ergebnis.gepushtesVokabular);
    }
    // A run under the old access says nothing, neither verdict nor time, of the new one. What its
    // merge did here is still told.
    if (zugang != m_zugang) {
        merken(ergebnis.hinweis);
        setAktiv(false);
        return;
    }
    // Told once, with the first run that completes.
    merken(ergebnis.hinweis);
    const std::optional<QString> hinweis = std::exchange(m_unerzaehlt, std::nullopt);
    // A notice is told until news come: the activation of a window, which starts a run, must not
    // take it away before the user could read it.
    if (ergebnis.fehler) {
        setLetzterFehler(hinweis ? *ergebnis.fehler + QStringLiteral(" · ") + *hinweis : *ergebnis.fehler);
    } else if (hinweis) {
        setLetzterFehler(hinweis);
        m_hinweisSteht = true;
    } else if (!m_hinweisSteht || ergebnis.pushen) {
        setLetzterFehler(std::nullopt);
    }
    setLetzterAbgleich(m_uhr.jetzt());
    setAktiv(false);
}

void WortschatzSync::scheitern(const WortschatzWolke::Fehler& fehler, quint64 zugang)
{
    DiagnoseLog::schreiben(QStringLiteral("Wortschatz: Abgleich fehlgeschlagen: ") + fehler.beschreibung);
    if (zugang == m_zugang)
        setLetzterFehler(m_unerzaehlt ? fehlerText(fehler) + QStringLiteral(" · ") + *m_unerzaehlt
                                      : fehlerText(fehler));
    setAktiv(false);
}

QString WortschatzSync::fehlerText(const WortschatzWolke::Fehler& fehler)
{
    switch (fehler.art) {
    case Fehlerart::nichtErreichbar:
        return uebersetzt("WebDAV-Server nicht erreichbar — Sync pausiert");
    case Fehlerart::nichtAngemeldet:
        return uebersetzt("WebDAV-Anmeldung fehlgeschlagen — Sync pausiert");
    // The keyring locked between the account check and the transfer: said as the check says it.
    case Fehlerart::schluesselbundGesperrt:
        return *kontoText(WortschatzWolke::Konto::schluesselbundGesperrt);
    case Fehlerart::zertifikat:
        return fehler.beschreibung + uebersetzt(" — Sync pausiert");
    default:
        return uebersetzt("Sync-Fehler: ") + fehler.beschreibung;
    }
}

std::optional<QString> WortschatzSync::kontoText(WortschatzWolke::Konto konto)
{
    switch (konto) {
    case WortschatzWolke::Konto::verfuegbar:
        return std::nullopt;
    case WortschatzWolke::Konto::nichtEingerichtet:
        return uebersetzt("Kein WebDAV-Ordner eingerichtet — Sync pausiert");
    case WortschatzWolke::Konto::nichtAngemeldet:
        return uebersetzt("WebDAV-Anmeldung fehlgeschlagen — Sync pausiert");
    case WortschatzWolke::Konto::passwortFehlt:
        return uebersetzt("WebDAV-Passwort fehlt — bitte im Tab „Wortschatz“ eingeben");
    case WortschatzWolke::Konto::schluesselbundGesperrt:
        return uebersetzt("Schlüsselbund gesperrt — WebDAV-Passwort nicht lesbar, Sync pausiert");
    case WortschatzWolke::Konto::ordnerFehlt:
        return uebersetzt("WebDAV-Ordner nicht gefunden — Sync pausiert");
    }
    return std::nullopt;
}

void WortschatzSync::setAktiv(bool aktiv)
{
    if (m_aktiv == aktiv)
        return;
    m_aktiv = aktiv;
    Q_EMIT istAbgleichAktivGeaendert();
}

void WortschatzSync::setLetzterFehler(std::optional<QString> text)
{
    m_hinweisSteht = false;
    if (m_letzterFehler == text)
        return;
    m_letzterFehler = std::move(text);
    Q_EMIT letzterFehlerGeaendert();
}

void WortschatzSync::setLetzterAbgleich(QDateTime zeit)
{
    m_letzterAbgleich = std::move(zeit);
    Q_EMIT letzterAbgleichGeaendert();
}

#include "moc_WortschatzSync.cpp"
