#include "einstellungen/WortschatzTab.h"

#include "einstellungen/Adresspruefung.h"
#include "einstellungen/Schluesselablage.h"
#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "textregeln/Anzeigesprache.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/WortschatzVergleich.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLocale>
#include <QUrl>

#include <functional>

namespace {

UserDefaults& speicher()
{
    return Einstellung::speicher();
}

} // namespace

WortschatzTab::WortschatzTab(EinstellungsUmgebung umgebung, QObject* parent)
    : QObject(parent)
    , m_umgebung(std::move(umgebung))
{
    m_passwort = WebDavPasswort::lesen();
    if (m_umgebung.anbindungen.letzterAbgleich)
        m_letzterAbgleich = m_umgebung.anbindungen.letzterAbgleich();
    // Read once the write is done: a write may come from inside a reader (the mode-id migration).
    connect(
        &speicher(), &UserDefaults::changed, this,
        [this](const QString& schluessel) {
            if (Einstellung::customVocabulary.ist(schluessel) || Einstellung::wortschatzSync.ist(schluessel) ||
                schluessel.startsWith(u"webdav"))
                Q_EMIT geaendert();
        },
        Qt::QueuedConnection);
    if (m_umgebung.anbindungen.syncBeobachten) {
        m_umgebung.anbindungen.syncBeobachten(this, [this] {
            // A completed run may have brought rules from the other devices.
            const std::optional<QDateTime> neu = letzterAbgleich();
            if (neu != m_letzterAbgleich) {
                m_letzterAbgleich = neu;
                regelnLaden();
            }
            Q_EMIT geaendert();
        });
    }
}

WortschatzTab::~WortschatzTab()
{
    m_lebensdauer.abbrechen();
}

bool WortschatzTab::gleich(const QString& a, const QString& b) const
{
    return Wortschatz::normalisiert(a, b, Sprachprofil(Einstellungen::sprachCode()));
}

// ---- Rules ----

void WortschatzTab::regelnLaden()
{
    m_regeln = Ersetzungsregel::laden(speicher());
    Q_EMIT geaendert();
}

void WortschatzTab::setNeuVon(const QString& text)
{
    m_neuVon = text;
    Q_EMIT geaendert();
}

void WortschatzTab::setNeuZu(const QString& text)
{
    m_neuZu = text;
    Q_EMIT geaendert();
}

QStringList WortschatzTab::gesprocheneVarianten() const
{
    QStringList varianten;
    for (const QString& stueck : m_neuVon.split(u',')) {
        const QString v = stueck.trimmed();
        if (v.isEmpty())
            continue;
        bool doppelt = false;
        for (const QString& vorher : varianten)
            doppelt = doppelt || gleich(vorher, v);
        if (!doppelt)
            varianten.append(v);
    }
    return varianten;
}

bool WortschatzTab::kannHinzufuegen() const
{
    const QString ziel = m_neuZu.trimmed();
    if (ziel.isEmpty())
        return false;
    for (const QString& v : gesprocheneVarianten()) {
        if (!gleich(v, ziel))
            return true;
    }
    return false;
}

void WortschatzTab::hinzufuegen()
{
    if (!kannHinzufuegen())
        return;
    const QStringList varianten = gesprocheneVarianten();
    const QString ziel = m_neuZu.trimmed();
    Ersetzungsregel neu{varianten.first(), ziel, std::nullopt};
    if (varianten.size() > 1)
        neu.varianten = varianten.mid(1);

    // The stored list, not the shown one: a rule the history's word correction learned while the
    // tab was open stays.
    QList<Ersetzungsregel> regeln = Ersetzungsregel::laden(speicher());
    regeln.removeIf([&](const Ersetzungsregel& r) {
        QStringList formen{r.von};
        if (r.varianten)
            formen += *r.varianten;
        for (const QString& form : formen) {
            for (const QString& v : varianten) {
                if (gleich(form, v))
                    return true;
            }
        }
        return false;
    });
    regeln.append(neu);
    m_regeln = regeln;

    const std::optional<Lernhinweis> hinweis =
        m_umgebung.anbindungen.begriffAufnehmen ? m_umgebung.anbindungen.begriffAufnehmen(ziel) : std::nullopt;
    m_lernHinweis = hinweis ? std::optional<QString>(hinweis->text) : std::nullopt;
    m_lernHinweisIstWarnung = hinweis && hinweis->warnung;
    m_neuVon.clear();
    m_neuZu.clear();
    regelnSpeichern();
}

void WortschatzTab::loeschen(int position)
{
    if (position < 0 || position >= m_regeln.size())
        return;
    const Ersetzungsregel weg = m_regeln.at(position);
    // The stored list may have grown meanwhile: the shown rule goes, every other stored one stays.
    QList<Ersetzungsregel> regeln = Ersetzungsregel::laden(speicher());
    const qsizetype stelle = regeln.indexOf(weg);
    if (stelle < 0) {
        m_regeln = regeln;
        Q_EMIT geaendert();
        return;
    }
    regeln.removeAt(stelle);
    m_regeln = regeln;
    regelnSpeichern();
}

void WortschatzTab::regelnSpeichern()
{
    Ersetzungsregel::speichern(m_regeln, speicher());
    // Reported also while the sync is off: the edit is stamped then, so the first run after
    // switching on still takes it for newer than the record instead of replacing it.
    if (m_umgebung.anbindungen.lokaleAenderung)
        m_umgebung.anbindungen.lokaleAenderung(WortschatzTeil::ersetzungen);
    Q_EMIT geaendert();
}

QString WortschatzTab::regelTooltip(const Ersetzungsregel& regel)
{
    QStringList formen{regel.von};
    if (regel.varianten)
        formen += *regel.varianten;
    return formen.join(QStringLiteral(", "));
}

// ---- Vocabulary and sync ----

QString WortschatzTab::vokabular() const
{
    return Einstellung::customVocabulary.lesen(speicher());
}

void WortschatzTab::setVokabular(const QString& text)
{
    if (text == vokabular())
        return;
    Einstellung::customVocabulary.schreiben(speicher(), text);
    // As with the rules: stamped whether or not the sync is on.
    if (m_umgebung.anbindungen.lokaleAenderung)
        m_umgebung.anbindungen.lokaleAenderung(WortschatzTeil::vokabular);
}

bool WortschatzTab::syncAktiv() const
{
    return Einstellung::wortschatzSync.lesen(speicher());
}

void WortschatzTab::setSyncAktiv(bool an)
{
    if (an == syncAktiv())
        return;
    Einstellung::wortschatzSync.schreiben(speicher(), an);
    if (an && m_umgebung.anbindungen.syncEingeschaltet)
        m_umgebung.anbindungen.syncEingeschaltet();
}

QCoro::Task<> WortschatzTab::jetztAbgleichen()
{
    if (!syncAktiv() || !m_umgebung.anbindungen.abgleichen)
        co_return;
    const SchwacherBesitzer<WortschatzTab> w(this, m_lebensdauer);
    QCoro::Task<> lauf = m_umgebung.anbindungen.abgleichen();
    co_await lauf;
    if (!w.gilt())
        co_return;
    Q_EMIT geaendert();
}

std::optional<QString> WortschatzTab::syncFehler() const
{
    return m_umgebung.anbindungen.syncFehler ? m_umgebung.anbindungen.syncFehler() : std::nullopt;
}

std::optional<QDateTime> WortschatzTab::letzterAbgleich() const
{
    return m_umgebung.anbindungen.letzterAbgleich ? m_umgebung.anbindungen.letzterAbgleich() : std::nullopt;
}

std::optional<QString> WortschatzTab::letzterAbgleichText() const
{
    const std::optional<QDateTime> zeit = letzterAbgleich();
    if (!zeit)
        return std::nullopt;
    return tr("Zuletzt: ") + Anzeigesprache::gebiet().toString(zeit->toLocalTime().time(), QLocale::ShortFormat);
}

// ---- WebDAV ----

QString WortschatzTab::webdavAdresse() const
{
    return Einstellungen::webdavAdresse();
}

QString WortschatzTab::webdavBenutzer() const
{
    return Einstellungen::webdavBenutzer();
}

bool WortschatzTab::passwortGespeichert() const
{
    return m_passwort.status == TresorStatus::ok &&
           m_passwort.fuer == WebDavPasswort::bindung(webdavAdresse(), webdavBenutzer());
}

bool WortschatzTab::passwortGiltFuer(const QString& adresse, const QString& benutzer) const
{
    return m_passwort.status == TresorStatus::ok && m_passwort.fuer == WebDavPasswort::bindung(adresse, benutzer);
}

QString WortschatzTab::passwortPlatzhalter(const QString& adresse, const QString& benutzer) const
{
    if (passwortUnbekannt())
        return tr("Schlüsselbund gesperrt — Passwort nicht lesbar");
    if (m_passwort.status != TresorStatus::ok)
        return QString();
    if (!adresse.trimmed().isEmpty() && !passwortGiltFuer(adresse, benutzer)) {
        const WebDavPasswort::Bindung neu = WebDavPasswort::bindung(adresse, benutzer);
        if (m_passwort.fuer && m_passwort.fuer->ursprung == neu.ursprung)
            return tr("Neues Passwort nötig: anderer Benutzer");
        return tr("Neues Passwort nötig: anderer Server");
    }
    return tr("gespeichert — leer lassen zum Behalten");
}

namespace {

// What the keychain did with the password of a save.
struct Passwortablage {
    std::optional<QString> fehler;
    WebDavPasswort::Eintrag nachher;
    // The server and user whose password went.
    std::optional<WebDavPasswort::Bindung> entfernt;
};

// Runs off the window's thread. A new password replaces whatever is stored; without one, the
// stored password stays only for the server and user it belongs to.
Passwortablage passwortAblegen(const QString& passwort, const WebDavPasswort::Bindung& neu, bool ohneOrdner)
{
    const WebDavPasswort::Eintrag nichts{TresorStatus::nichtGefunden, std::nullopt, std::nullopt};
    if (!passwort.isEmpty() && !ohneOrdner) {
        const Keychain::Bestaetigung b =
            Keychain::sichernBestaetigt(WebDavPasswort::gebunden(passwort, neu), Keychain::webdavKonto());
        if (b != Keychain::Bestaetigung::erledigt)
            return {Schluesselablage::text(b), {}, std::nullopt};
        return {std::nullopt, {TresorStatus::ok, neu, passwort}, std::nullopt};
    }
    const WebDavPasswort::Eintrag vorher = WebDavPasswort::lesen();
    if (vorher.status == TresorStatus::nichtGefunden)
        return {std::nullopt, nichts, std::nullopt};
    if (vorher.status != TresorStatus::ok)
        return {Schluesselablage::nichtErreichbarText(), {}, std::nullopt};
    if (!ohneOrdner && vorher.fuer == neu)
        return {std::nullopt, vorher, std::nullopt};
    const Keychain::Bestaetigung b = Keychain::loeschenBestaetigt({Keychain::webdavKonto()});
    if (b != Keychain::Bestaetigung::erledigt)
        return {Schluesselablage::text(b), {}, std::nullopt};
    return {std::nullopt, nichts, vorher.fuer};
}

// The same folder: the same user, and the same address however it is written ("…/dav" or "…/dav/").
bool gleicherOrdner(const QString& adresse, const QString& benutzer)
{
    if (benutzer != Einstellungen::webdavBenutzer())
        return false;
    const QString bisher = Einstellungen::webdavAdresse();
    const std::optional<QUrl> alt = WebDavWolke::ordnerAdresse(bisher);
    const std::optional<QUrl> neu = WebDavWolke::ordnerAdresse(adresse);
    return alt && neu ? *alt == *neu : adresse == bisher;
}

// Stores the folder's address and user. What the last run said of the old server or login ("nicht
// erreichbar", "Passwort fehlt", its time) is not said of the new ones. A new password for the same
// folder keeps what the sync knows of its record: the device that lacked the password is the one
// that is behind, and without that knowledge its next run would bring back all that the others
// removed meanwhile.
void zugangSichern(const QString& adresse, const QString& benutzer, bool passwortNeu,
                   const std::function<void()>& zugangGeaendert, const std::function<void()>& passwortGeaendert)
{
    const bool ordnerNeu = !gleicherOrdner(adresse, benutzer);
    Einstellung::webdavAdresse.schreiben(speicher(), adresse);
    Einstellung::webdavBenutzer.schreiben(speicher(), benutzer);
    if (ordnerNeu && zugangGeaendert)
        zugangGeaendert();
    else if (!ordnerNeu && passwortNeu && passwortGeaendert)
        passwortGeaendert();
    DiagnoseLog::schreiben(adresse.isEmpty() ? QStringLiteral("Wortschatz: WebDAV-Ordner entfernt")
                                             : QStringLiteral("Wortschatz: WebDAV-Ordner gesichert"));
}

} // namespace

QCoro::Task<bool> WortschatzTab::webdavSichern(QString adresse, QString benutzer, QString passwort)
{
    const auto melden = [this](const QString& text, bool fehler) {
        m_webdavMeldung = text;
        m_webdavFehler = fehler;
        Q_EMIT geaendert();
        return !fehler;
    };
    const QString a = adresse.trimmed();
    const QString b = benutzer.trimmed();
    if (const std::optional<QString> fehler = Adresspruefung::fehler(a))
        co_return melden(*fehler, true);
    if (b.contains(u'\n') || b.contains(u'\r'))
        co_return melden(tr("Der Benutzername enthält einen Zeilenumbruch."), true);
    if (passwort.contains(u'\n') || passwort.contains(u'\r'))
        co_return melden(tr("Das Passwort enthält einen Zeilenumbruch — bitte nur das Passwort einfügen."), true);
    if (m_sichertGerade)
        co_return false;

    // The secret first: when the keychain refuses, address and user stay as they were too. A
    // password is taken as typed, blanks and all, and bound to this server and user.
    const SchwacherBesitzer<WortschatzTab> w(this, m_lebensdauer);
    m_sichertGerade = true;
    m_webdavMeldung = Schluesselablage::wartetText();
    m_webdavFehler = false;
    Q_EMIT geaendert();
    const WebDavPasswort::Bindung neu = WebDavPasswort::bindung(a, b);
    const bool ohneOrdner = a.isEmpty();
    QFuture<Passwortablage> ablegen = imEigenenFaden([passwort, neu, ohneOrdner] {
        // The user's save: a locked keyring may ask for its password, and is waited for.
        const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
        return passwortAblegen(passwort, neu, ohneOrdner);
    });
    // Kept apart from the tab: the window may close before the keyring answers.
    const std::function<void()> zugangGeaendert = m_umgebung.anbindungen.zugangGeaendert;
    const std::function<void()> passwortGeaendert = m_umgebung.anbindungen.passwortGeaendert;
    const Passwortablage ablage = co_await ablegen;
    // What the keychain now holds belongs to this address and user: they are stored with it, also
    // when the window has gone meanwhile, so the password never stands for a folder not saved.
    if (!ablage.fehler)
        zugangSichern(a, b, !passwort.isEmpty() || ablage.entfernt.has_value(), zugangGeaendert, passwortGeaendert);
    if (!w.gilt())
        co_return false;
    m_sichertGerade = false;
    if (ablage.fehler)
        co_return melden(*ablage.fehler, true);
    m_passwort = ablage.nachher;
    if (a.isEmpty())
        co_return melden(tr("Kein WebDAV-Ordner eingetragen — der Abgleich ruht."), false);
    if (ablage.entfernt && ablage.entfernt->ursprung == neu.ursprung)
        co_return melden(tr("Gesichert — anderer Benutzer: das bisherige Passwort ist entfernt. Neues Passwort nötig."),
                         false);
    if (ablage.entfernt)
        co_return melden(tr("Gesichert — anderer Server: das bisherige Passwort ist entfernt. Neues Passwort nötig."),
                         false);
    if (!passwortGespeichert())
        co_return melden(tr("Gesichert — noch ohne Passwort."), false);
    co_return melden(tr("Gesichert — das Passwort liegt im Schlüsselbund."), false);
}

#include "moc_WortschatzTab.cpp"
