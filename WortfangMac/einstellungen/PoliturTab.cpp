/*
 * Keeps the polish tab's copies of the route, the ChatGPT login and the key state, and brings them
 * up to date through callbacks in `m_umgebung.anbindungen`, each tested before use because it may
 * be unset. Notices from the settings, the login, the key store and application activation lead
 * into the same few readers that the user's actions call. `loginLesen` and `adresseVerfolgen` only
 * update state, so their callers emit `geaendert` afterwards, once the copies agree. The
 * coroutines create a `SchwacherBesitzer` before waiting and ask it again afterwards, since the
 * tab may be destroyed in between.
 */
#include "einstellungen/PoliturTab.h"

#include "einstellungen/Adresspruefung.h"
#include "einstellungen/Statuszeile.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/SchluesselNachricht.h"
#include "grund/UserDefaults.h"
#include "politur/TastaturSpiegel.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {} // namespace

PoliturTab::PoliturTab(EinstellungsUmgebung umgebung, QObject* parent)
    : QObject(parent)
    , m_umgebung(std::move(umgebung))
    , m_politur(MacPolitur::aktuell())
{
    if (m_umgebung.anbindungen.chatgptNeuLesen)
        m_umgebung.anbindungen.chatgptNeuLesen();
    loginLesen();
    // Taken over directly, not through `adresseVerfolgen`: a login page already pending when the
    // tab is made must not open in the browser by itself.
    m_anmeldeAdresse =
        m_umgebung.anbindungen.chatgptAnmeldeAdresse ? m_umgebung.anbindungen.chatgptAnmeldeAdresse() : std::nullopt;
    // Read once the write is done: a write may come from inside a reader (the mode-id migration).
    connect(
        &Einstellung::speicher(), &UserDefaults::changed, this,
        [this](const QString& schluessel) {
            if (Einstellung::macPolitur.ist(schluessel))
                m_politur = MacPolitur::aktuell();
            // The model's address and name are read from the settings on each call, so the prefix
            // match needs only the signal and no copy to refresh.
            if (Einstellung::macPolitur.ist(schluessel) || schluessel.startsWith(QStringLiteral("lokalesModell")))
                Q_EMIT geaendert();
        },
        Qt::QueuedConnection);
    if (m_umgebung.anbindungen.chatgptBeobachten) {
        m_umgebung.anbindungen.chatgptBeobachten(this, [this] {
            loginLesen();
            adresseVerfolgen();
            Q_EMIT geaendert();
        });
    }
    connect(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert, this,
            &PoliturTab::schluesselPruefen);
    // The cast gives null under a plain QCoreApplication; the tab then simply does not follow
    // activation.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState zustand) {
            if (zustand != Qt::ApplicationActive)
                return;
            schluesselPruefen();
            if (m_umgebung.anbindungen.chatgptNeuLesen)
                m_umgebung.anbindungen.chatgptNeuLesen();
        });
    }
}

PoliturTab::~PoliturTab()
{
    // Ends the validity that suspended coroutines test with `w.gilt()`, so they return without
    // touching members of the destroyed tab.
    m_lebensdauer.abbrechen();
}

void PoliturTab::loginLesen()
{
    const Anbindungen& a = m_umgebung.anbindungen;
    m_chatgptVerbunden = a.chatgptVerbunden && a.chatgptVerbunden();
    m_chatgptStatus = a.chatgptStatusText ? a.chatgptStatusText() : std::nullopt;
}

void PoliturTab::adresseVerfolgen()
{
    const std::optional<QUrl> neu =
        m_umgebung.anbindungen.chatgptAnmeldeAdresse ? m_umgebung.anbindungen.chatgptAnmeldeAdresse() : std::nullopt;
    // Compared before the copy is overwritten. From none to A opens A, a repeated A opens nothing,
    // A to B opens B, and A to none only clears the copy.
    const bool anders = neu != m_anmeldeAdresse;
    m_anmeldeAdresse = neu;
    // A new login page opens in the browser; the login itself opens nothing.
    if (anders && neu && m_umgebung.arbeitsflaeche)
        m_umgebung.arbeitsflaeche->oeffnen(*neu);
}

// ---- Route ----

void PoliturTab::setPolitur(MacPolitur weg)
{
    if (weg == m_politur)
        return;
    m_politur = weg;
    MacPolitur::setzen(weg);
    Q_EMIT geaendert();
}

QString PoliturTab::wegTitel(MacPolitur weg)
{
    switch (weg.fall()) {
    case MacPolitur::fmLokal:
        return tr("Lokales Sprachmodell (auf diesem Rechner, gratis)");
    case MacPolitur::chatgpt:
        return tr("ChatGPT-Abo");
    case MacPolitur::byoKey:
        return tr("Eigener Schlüssel (OpenAI/Gemini)");
    }
    return QString();
}

QString PoliturTab::wegFussnote() const
{
    // Asked afresh on each call and whichever route is selected.
    const std::optional<QString> grund =
        m_umgebung.anbindungen.lokalesModellGrund ? m_umgebung.anbindungen.lokalesModellGrund() : std::nullopt;
    if (grund)
        return MacPolitur::systemeinstellungenStatt(*grund);
    return tr("Das lokale Sprachmodell poliert alle vier Modi auf diesem Rechner, E-Mail mit Anrede und Grußblock. Was "
              "es von einem Stil-Satz nicht umsetzt, steht im Tab „Modi“.");
}

// ---- ChatGPT ----

void PoliturTab::verbinden()
{
    if (m_umgebung.anbindungen.chatgptAnmeldungStarten)
        m_umgebung.anbindungen.chatgptAnmeldungStarten();
    // Read back at once, so an address that is already available opens here; a later notice with
    // the same address does not open it twice.
    loginLesen();
    adresseVerfolgen();
    Q_EMIT geaendert();
}

void PoliturTab::loginSeiteOeffnen()
{
    // Opens the known address again on request, which `adresseVerfolgen` would not do for an
    // unchanged one.
    if (m_anmeldeAdresse && m_umgebung.arbeitsflaeche)
        m_umgebung.arbeitsflaeche->oeffnen(*m_anmeldeAdresse);
}

QCoro::Task<> PoliturTab::trennen()
{
    const SchwacherBesitzer<PoliturTab> w(this, m_lebensdauer);
    // The disconnect holds from here on, whatever the keychain does with the tokens.
    std::optional<QCoro::Task<bool>> trennen;
    // The task is kept, not awaited yet, so that the tab can show the disconnected state before
    // the wait.
    if (m_umgebung.anbindungen.chatgptTrennen)
        trennen = m_umgebung.anbindungen.chatgptTrennen();
    m_chatgptVerbunden = false;
    DiagnoseLog::schreiben(QStringLiteral("ChatGPT-Auth: getrennt"));
    Einstellungen::tastaturSpiegelSchreiben();
    Q_EMIT geaendert();
    if (!trennen)
        co_return;
    co_await *trennen;
    if (!w.gilt())
        co_return;
    // Replaces the assumed "not connected" with what the login itself now reports.
    loginLesen();
    Q_EMIT geaendert();
}

QCoro::Task<> PoliturTab::codeUebernehmen()
{
    // Taken as typed; the login parses blanks and line breaks itself.
    const QString eingabe = m_handEingabe;
    // Emptied before the wait, so `codeUebernehmenMoeglich` turns false while the copy in
    // `eingabe` is being redeemed.
    m_handEingabe.clear();
    Q_EMIT geaendert();
    if (!m_umgebung.anbindungen.chatgptCodeEinloesen)
        co_return;
    const SchwacherBesitzer<PoliturTab> w(this, m_lebensdauer);
    QCoro::Task<> einloesen = m_umgebung.anbindungen.chatgptCodeEinloesen(eingabe);
    co_await einloesen;
    if (!w.gilt())
        co_return;
    loginLesen();
    Q_EMIT geaendert();
}

// ---- Own key ----

void PoliturTab::schluesselPruefen()
{
    if (m_umgebung.anbindungen.schluessellage)
        m_schluessel = m_umgebung.anbindungen.schluessellage();
    Q_EMIT geaendert();
}

QString PoliturTab::schluesselZeilenText() const
{
    // A locked key store also takes this branch, so it is not reported as having no key.
    if (m_schluessel.politur || m_schluessel.gesperrt)
        return Statuszeile::schluesselText(m_schluessel);
    return tr("Kein Schlüssel hinterlegt — im Tab „Erkennung“ ins Feld „API-Schlüssel“ eintragen.");
}

// ---- Local language model ----

QString PoliturTab::lokalesModellAdresse() const
{
    return Einstellungen::lokalesModellAdresse();
}

QString PoliturTab::lokalesModellName() const
{
    return Einstellungen::lokalesModellName();
}

bool PoliturTab::setLokalesModellAdresse(const QString& adresse)
{
    m_adresseFehler = Adresspruefung::fehler(adresse);
    const QString neu = adresse.trimmed();
    // A check's result speaks of the address it checked: beside another address, or beside the
    // refusal of one, it would tell of something no longer in the field.
    if (m_adresseFehler || neu != lokalesModellAdresse())
        m_pruefErgebnis.reset();
    // The trimmed form is compared and stored. With A stored, an accepted "A " writes nothing,
    // keeps the last check result and returns true; a refused entry leaves A stored.
    if (!m_adresseFehler && neu != lokalesModellAdresse())
        Einstellung::lokalesModellAdresse.schreiben(neu);
    Q_EMIT geaendert();
    return !m_adresseFehler;
}

void PoliturTab::setLokalesModellName(const QString& name)
{
    const QString neu = name.trimmed();
    // An unchanged name keeps the last check result, which still applies to it.
    if (neu == lokalesModellName())
        return;
    Einstellung::lokalesModellName.schreiben(neu);
    m_pruefErgebnis.reset();
    Q_EMIT geaendert();
}

QCoro::Task<> PoliturTab::verbindungPruefen()
{
    // A second call during a running check is dropped; the flag is set before the first wait, so
    // two checks cannot overlap.
    if (m_pruefungLaeuft || !m_umgebung.anbindungen.lokalesModellPruefen)
        co_return;
    const SchwacherBesitzer<PoliturTab> w(this, m_lebensdauer);
    m_pruefungLaeuft = true;
    m_pruefErgebnis.reset();
    Q_EMIT geaendert();
    QCoro::Task<std::optional<QString>> pruefung = m_umgebung.anbindungen.lokalesModellPruefen();
    const std::optional<QString> grund = co_await pruefung;
    if (!w.gilt())
        co_return;
    m_pruefungLaeuft = false;
    // No reason means success. This flag is not reset along with `m_pruefErgebnis`, so it has
    // meaning only while a result is present.
    m_pruefungOK = !grund;
    m_pruefErgebnis = grund ? MacPolitur::systemeinstellungenStatt(*grund)
                            : tr("Verbunden — das lokale Sprachmodell antwortet und poliert.");
    Q_EMIT geaendert();
}

#include "moc_PoliturTab.cpp"
