/*
 * Holds the state behind the onboarding pages and computes their texts from it. While the window
 * shows, a repeating timer drives pulsTick(), which reads the rights again; signals from the
 * controller, the shortcuts, the key field and the model fallback arrive in between. These paths
 * end in geaendert(), on which a view reads the getters again. Work that waits runs in coroutines
 * whose tasks are dropped, so each one that touches this object after a wait first checks the
 * shared flag m_lebt. The first recording seen ends the time-based shortcut hint for good.
 */
#include "einstellungen/OnboardingZustand.h"

#include "audio/MacSprachStand.h"
#include "diktat/Bedienungshilfen.h"
#include "diktat/MacDiktatController.h"
#include "einstellungen/Fenstermenue.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Keychain.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "textregeln/ModusAutomatik.h"
#include "verlauf/Mitschrift.h"

#include <QDir>

namespace {

UserDefaults& speicher()
{
    return Einstellung::speicher();
}

} // namespace

// The initialisers after m_dienste read from it, because the parameter has already been moved
// from. Members are initialised in the order the class declares them, so m_dienste has to stay
// declared ahead of those that use it. The clock and the microphone access are used at once and
// must not be null.
OnboardingZustand::OnboardingZustand(OnboardingDienste dienste, std::function<void()> fertig, QObject* parent)
    : QObject(parent)
    , m_dienste(std::move(dienste))
    , m_fertig(std::move(fertig))
    , m_ausweg(new SprachmodellAusweg(SprachmodellAusweg::Dienste{m_dienste.sprachmodellPruefen, m_dienste.dialoge,
                                                                  m_dienste.modellUebernehmen, m_dienste.uhr},
                                      this))
    , m_schluessel(std::make_shared<SchluesselFeld>(m_dienste.schluesselPruefen, SchluesselFeld::Leer::behaelt))
    , m_puls(m_dienste.uhr->wecker())
    , m_mikroStatus(m_dienste.mikrofone->erlaubnis())
    , m_axPromptGezeigt(Einstellung::axPromptGezeigt.lesen(speicher()))
    , m_modusAutomatik(ModusAutomatik::istAktiv())
    , m_modusAutomatikBrowser(ModusAutomatik::browserAktiv())
{
    // Dropping the task does not cancel it: a QCoro coroutine starts at once and runs on by itself
    // until it ends.
    connect(m_puls.get(), &Wecker::abgelaufen, this, [this] { QCoro::Task<> tick = pulsTick(); });
    if (m_dienste.controller) {
        // Taken before the connection is made, so the first phase change is compared with the
        // phase that really preceded it.
        m_letztePhase = m_dienste.controller->phase().fall;
        connect(m_dienste.controller, &MacDiktatController::phaseGeaendert, this, &OnboardingZustand::controllerPhase);
        connect(m_dienste.controller, &MacDiktatController::liveTextGeaendert, this, &OnboardingZustand::geaendert);
    }
    connect(m_dienste.kurzbefehle, &Kurzbefehle::geaendert, this, &OnboardingZustand::geaendert);
    connect(m_ausweg, &SprachmodellAusweg::geaendert, this, [this] {
        // This only ever switches on. Once the fallback has had a message, its section stays
        // visible even when the message goes away.
        m_auswegGenutzt = m_auswegGenutzt || m_ausweg->meldung().has_value();
        Q_EMIT geaendert();
    });
    connect(m_schluessel.get(), &SchluesselFeld::geaendert, this, &OnboardingZustand::geaendert);
    // Shown as the "Erkennung" tab shows it: the stored key in the field, or that the keychain
    // cannot say. An empty field here never removes a key.
    m_schluessel->gespeichertZeigen(Keychain::abfragen(Keychain::cloudKonto()));
}

// Coroutines that still wait hold their own share of the flag. They can read it after this object
// is gone, see false and leave without touching a member.
OnboardingZustand::~OnboardingZustand()
{
    *m_lebt = false;
}

// ---- Pages ----

QList<OnboardingZustand::Seite> OnboardingZustand::seiten() const
{
    // Worked out on each call: three pages outside an installed place, else two. The rights page
    // is therefore at index 1 or 0, and zurueckZuRechten() and the page numbers in the texts
    // depend on this order.
    if (m_dienste.ausserhalbProgrammeOrdner())
        return {Seite::programmeOrdner, Seite::rechte, Seite::ersteAufnahme};
    return {Seite::rechte, Seite::ersteAufnahme};
}

void OnboardingZustand::setSchritt(int schritt)
{
    // Negative steps are ignored here, while a step past the end is handled by seite().
    if (schritt == m_schritt || schritt < 0)
        return;
    m_schritt = schritt;
    // Steps count from zero and the log from one: step 1 of three pages is logged as page 2 of 3.
    DiagnoseLog::schreiben(QStringLiteral("Onboarding: Seite %1 von %2").arg(m_schritt + 1).arg(seiten().size()));
    // Runs after m_schritt is set, because it asks seite() whether the first-recording page is
    // showing.
    zeitNetzPruefen();
    Q_EMIT geaendert();
}

OnboardingZustand::Seite OnboardingZustand::seite() const
{
    const QList<Seite> liste = seiten();
    // A step beyond the list shows the last page: step 2 with only two pages is cut to index 1,
    // the first recording.
    return liste.at(std::min<qsizetype>(m_schritt, liste.size() - 1));
}

bool OnboardingZustand::aufLetzterSeite() const
{
    return m_schritt >= seiten().size() - 1;
}

void OnboardingZustand::weiter()
{
    // With two pages, step 0 moves on to step 1, and the next call finishes the onboarding instead
    // of raising the step.
    if (aufLetzterSeite()) {
        autostartEintragen();
        return;
    }
    setSchritt(m_schritt + 1);
}

void OnboardingZustand::autostartEintragen()
{
    // A login item would point to the path of this copy, so a copy outside an installed place
    // registers none. Neither that nor a refused registration holds up the finish: both are logged
    // and m_fertig still runs.
    if (m_dienste.ausserhalbProgrammeOrdner()) {
        DiagnoseLog::schreiben(
            QStringLiteral("Onboarding: Autostart übersprungen — Wortfang läuft nicht aus dem Programme-Ordner"));
    } else if (const std::optional<QString> fehler = m_dienste.autostartEintragen()) {
        DiagnoseLog::schreiben(QStringLiteral("Onboarding: Autostart abgelehnt — ") + *fehler);
    }
    // Comes last because the done action may close the window that shows this state.
    if (m_fertig)
        m_fertig();
}

// ---- Showing ----

void OnboardingZustand::anzeigen()
{
    // Repeated calls while the window is showing must not restart the interval or add a tick.
    if (m_puls->laeuft())
        return;
    m_puls->starten(puls, true);
    // The first reading happens at once, so the rows do not show old rights until the first
    // interval has passed.
    QCoro::Task<> tick = pulsTick();
}

void OnboardingZustand::verbergen()
{
    // Stops further ticks only. One that is already waiting for its answer still finishes and
    // updates the state.
    m_puls->anhalten();
}

QCoro::Task<> OnboardingZustand::pulsTick()
{
    // Ticks that overlap (a slow accessibility bus) are dropped, not queued.
    if (m_tickLaeuft)
        co_return;
    // Set before the wait and cleared after it, so a timer signal that arrives in between finds it
    // true and returns.
    m_tickLaeuft = true;
    // A local share keeps the flag readable after the wait, when the members may no longer exist.
    const std::shared_ptr<bool> lebt = m_lebt;
    m_mikroStatus = m_dienste.mikrofone->erlaubnis();
    auto frage = m_dienste.bedienungshilfen->vertraut();
    const bool vertraut = co_await frage;
    // Must come before any member is touched, m_tickLaeuft included.
    if (!*lebt)
        co_return;
    m_tickLaeuft = false;
    m_axVertraut = vertraut;
    // The microphone right may have just been granted, which can start the waiting time on the
    // first-recording page.
    zeitNetzPruefen();
    // The engine line, the conflict hint and the shortcut follow shared state of their own; the
    // tick redraws them with the rights.
    Q_EMIT geaendert();
}

// ---- Rights ----

void OnboardingZustand::mikroAnfragen()
{
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine and survive the wait, whereas captures would vanish with the temporary lambda
    // at the end of this statement.
    [](OnboardingZustand* z, std::shared_ptr<bool> lebt) -> QCoro::Task<> {
        auto anfrage = z->m_dienste.mikrofone->erlaubnisAnfragen();
        co_await anfrage;
        if (!*lebt)
            co_return;
        // The right is read again rather than taken from the answer, so this row and the tick
        // share one source.
        z->m_mikroStatus = z->m_dienste.mikrofone->erlaubnis();
        Q_EMIT z->geaendert();
    }(this, m_lebt);
}

void OnboardingZustand::bedienungshilfenAnfragen()
{
    m_dienste.datenschutzOeffnen(Systemeinstellungen::Bereich::bedienungshilfen);
    // Stored as well as kept in the member, so a later start also knows that the user was sent to
    // the settings. The right itself is picked up by a following tick.
    Einstellung::axPromptGezeigt.schreiben(speicher(), true);
    m_axPromptGezeigt = true;
    Q_EMIT geaendert();
}

void OnboardingZustand::systemeinstellungenOeffnen(Systemeinstellungen::Bereich bereich)
{
    m_dienste.datenschutzOeffnen(bereich);
}

void OnboardingZustand::neustarten()
{
    // A start that succeeds gives none and so clears the error of an earlier attempt.
    m_neustartFehler = m_dienste.neustarten();
    Q_EMIT geaendert();
}

OnboardingZeile OnboardingZustand::mikroZeile() const
{
    if (mikroErlaubt())
        return {OnboardingZeile::Stand::gut, tr("Mikrofon-Zugriff erteilt.")};
    return {OnboardingZeile::Stand::offen, tr("Mikrofon — ohne dieses Recht hört Wortfang nichts.")};
}

OnboardingZeile OnboardingZustand::axZeile() const
{
    if (m_axVertraut)
        return {OnboardingZeile::Stand::gut, tr("Bedienungshilfen-Recht erteilt.")};
    return {OnboardingZeile::Stand::offen,
            tr("Bedienungshilfen — damit liest Wortfang das Feld an der Cursorposition.")};
}

// ---- Language and browser tabs ----

QString OnboardingZustand::sprache() const
{
    return Einstellungen::sprachCode();
}

QString OnboardingZustand::sprachText() const
{
    return formatiert(tr("Sprache: %1$@"), {MacSprachStand::sprachName(sprache())});
}

void OnboardingZustand::spracheSetzen(const QString& kennung)
{
    // Choosing the current language again must not start another model check or download.
    if (kennung == sprache())
        return;
    // Saved before the check starts, because the check takes no language argument.
    Einstellung::languageCode.schreiben(speicher(), kennung);
    // Its outcome shows in the engine row.
    QCoro::Task<std::optional<QString>> pruefung = m_dienste.sprachmodellPruefen();
    Q_EMIT geaendert();
}

void OnboardingZustand::browserErkennungSetzen(bool an)
{
    // The store keeps the choice for later, and the member is the value this object works with.
    Einstellung::modusAutomatikBrowser.schreiben(speicher(), an);
    m_modusAutomatikBrowser = an;
    Q_EMIT geaendert();
}

// ---- First recording ----

void OnboardingZustand::zeitNetzPruefen()
{
    const std::chrono::nanoseconds jetzt = m_dienste.uhr->monoton();
    // The waiting time starts once, when the page is showing and the microphone is allowed.
    // Leaving the page does not reset it, so time spent on the rights page afterwards counts too.
    if (seite() == Seite::ersteAufnahme && mikroErlaubt() && !m_ersteAufnahmeSeit)
        m_ersteAufnahmeSeit = jetzt;
    // With a start at 40 s, the hint turns on at the first check at or after 40 s plus
    // zeitNetzNach. A recording already seen keeps the result false however long the wait.
    const bool neu = !m_aufnahmeGesehen && m_ersteAufnahmeSeit && jetzt - *m_ersteAufnahmeSeit >= zeitNetzNach;
    // Signals only on a change, since each tick calls this.
    if (neu == m_zeitNetz)
        return;
    m_zeitNetz = neu;
    Q_EMIT geaendert();
}

void OnboardingZustand::controllerPhase()
{
    const MacDiktatPhase::Fall neu = m_dienste.controller->phase().fall;
    const MacDiktatPhase::Fall alt = m_letztePhase;
    // The controller reports only the new phase, so the old one is remembered here and replaced
    // before the handlers run.
    m_letztePhase = neu;
    phaseGewechselt(alt, neu);
    Q_EMIT geaendert();
}

void OnboardingZustand::phaseGewechselt(MacDiktatPhase::Fall alt, MacDiktatPhase::Fall neu)
{
    Q_UNUSED(alt);
    // Any phase other than bereit counts as a recording seen, fehler included. From bereit to
    // laedt sets the flag, and the following change to nimmtAuf returns here.
    if (neu == MacDiktatPhase::Fall::bereit || m_aufnahmeGesehen)
        return;
    m_aufnahmeGesehen = true;
    if (m_zeitNetz)
        m_zeitNetz = false;
    Q_EMIT geaendert();
}

void OnboardingZustand::zurueckZuRechten()
{
    // These are the indexes of the rights page in seiten() and have to change with that list.
    setSchritt(m_dienste.ausserhalbProgrammeOrdner() ? 1 : 0);
}

std::pair<QString, bool> OnboardingZustand::vorschauText() const
{
    // Needs a controller: the constructor accepts a null one, but this preview does not.
    const MacDiktatController& c = *m_dienste.controller;
    return vorschau(c.phase(), c.laufenderMotor(), c.liveText(), c.zustellung().stand().letztesPoliert,
                    m_dienste.statusText);
}

// The flag beside the text is false for dictated words and for the plain status of fertig. It is
// true for hints, running status and errors.
std::pair<QString, bool> OnboardingZustand::vorschau(const MacDiktatPhase& phase, MacMotor laufenderMotor,
                                                     const QString& liveText, const std::optional<QString>& letzter,
                                                     const std::function<QString(MacDiktatPhase::Fall)>& statusText)
{
    // The live text counts only while a dictation runs: a late update of the recogniser can leave
    // it set after the finish, where the delivered text belongs.
    const bool laeuft = phase.fall == MacDiktatPhase::Fall::laedt || phase.fall == MacDiktatPhase::Fall::nimmtAuf ||
                        phase.fall == MacDiktatPhase::Fall::verarbeitet;
    // Live text is shown for the device engine only. With another engine, or before the first
    // words arrive, the status line of the phase is shown instead.
    if (laeuft && laufenderMotor == MacMotor::appleLokal && !liveText.isEmpty())
        return {liveText, false};
    switch (phase.fall) {
    case MacDiktatPhase::Fall::laedt:
    case MacDiktatPhase::Fall::nimmtAuf:
    case MacDiktatPhase::Fall::verarbeitet:
        return {statusText(phase.fall), true};
    case MacDiktatPhase::Fall::bereit:
        // At rest an empty last text counts as none and gives way to the invitation. In the phase
        // fertig below, an empty text is returned as it is.
        if (letzter && !letzter->isEmpty())
            return {*letzter, false};
        return {tr("Hier erscheint dein Diktat …"), true};
    case MacDiktatPhase::Fall::fertig:
        if (letzter)
            return {*letzter, false};
        return {statusText(phase.fall), false};
    case MacDiktatPhase::Fall::fehler:
        // The phase's own message is more exact, so the general sentence is used only when there
        // is none.
        if (!phase.meldung.isEmpty())
            return {phase.meldung, true};
        return {tr("Das hat nicht geklappt — der Hinweis steht unten am Bildschirm."), true};
    }
    return {QString(), true};
}

OnboardingZeile OnboardingZustand::motorZeile() const
{
    const MacMotor motor = MacMotor::aktuell();
    // A value here means that the engine is not ready. The row takes over its status and puts the
    // engine's label in front, as in "label: reason".
    if (const std::optional<OnboardingZeile> bereitschaft = m_dienste.motorBereitschaft(motor))
        return {bereitschaft->stand, motor.label() + QStringLiteral(": ") + bereitschaft->titel};
    return {OnboardingZeile::Stand::gut, formatiert(tr("%1$@: bereit."), {motor.label()})};
}

std::optional<QString> OnboardingZustand::kuerzelHinweis() const
{
    // A known conflict comes before the time-based hint, which only suspects one.
    if (std::optional<QString> konflikt = m_dienste.konfliktText())
        return konflikt;
    if (m_zeitNetz)
        return zeitNetzText();
    return std::nullopt;
}

QString OnboardingZustand::zeitNetzText()
{
    return tr(
        "Passiert beim Drücken nichts? Dann nutzt vermutlich eine andere App das Kürzel — wähl oben ein anderes.");
}

QString OnboardingZustand::abschlussText() const
{
    // The sentences are chosen anew on each call, so the text follows a changed tray, folder or
    // transcript setting.
    QStringList saetze;
    // Where the program lives after the set-up is what this desktop offers: its tray, or the
    // settings window in the tray menu's place.
    if (m_dienste.fenstermenue && m_dienste.fenstermenue->ohneInfobereich())
        saetze.append(tr("Dieser Desktop hat keinen Infobereich für das Wortfang-Symbol: Nach „Fertig“ geht an "
                         "seiner Stelle das Einstellungsfenster auf, bei jedem Start, mit „Verlauf …“, „Letztes "
                         "einfügen“, „Einrichtung …“ und „Beenden“ am unteren Rand."));
    else
        saetze.append(tr("Nach „Fertig“ wohnt Wortfang im Infobereich der Leiste — kein eigenes Fenster."));
    // Uses the same check as autostartEintragen(), so the promise matches what finishing will do.
    if (m_dienste.ausserhalbProgrammeOrdner())
        saetze.append(tr("Für den Start bei der Anmeldung trägt es sich erst ein, wenn es installiert läuft."));
    else
        saetze.append(tr("Es trägt sich für den Start bei der Anmeldung ein (Autostart; den echten Stand zeigt der "
                         "Schalter unter Einstellungen → Diktat)."));
    // The folder the transcripts really go to, as the user chose it.
    const QString ordner = Pfade::mitTilde(Mitschrift::ordner());
    // The origin setting matters only while transcripts are on. With transcripts off, the last
    // branch applies whatever the origin setting says, and it still names the folder.
    if (Mitschrift::aktiv() && Mitschrift::herkunftAktiv())
        saetze.append(formatiert(tr("Deine Notiz-, KI-Prompt- und Transkript-Diktate sammelt es zusätzlich in %1$@ "
                                    "— mit App-Name und Fenstertitel vom Moment des Diktats. Abschaltbar unter "
                                    "Einstellungen → Diktat."),
                                 {ordner}));
    else if (Mitschrift::aktiv())
        saetze.append(formatiert(tr("Deine Notiz-, KI-Prompt- und Transkript-Diktate sammelt es zusätzlich in %1$@. "
                                    "Abschaltbar unter Einstellungen → Diktat."),
                                 {ordner}));
    else
        saetze.append(
            formatiert(tr("Die Mitschrift in %1$@ ist aus — einschaltbar unter Einstellungen → Diktat."), {ordner}));
    // Read once in the constructor, unlike the transcript settings above.
    if (m_modusAutomatik)
        saetze.append(tr("Der Modus folgt der App: E-Mail in Mail-Programmen, KI-Prompt im Terminal — die Anzeige "
                         "unten am Bildschirm nennt ihn beim Start. Umstellbar unter Einstellungen → Diktat."));
    saetze.append(tr("Wortfang wieder öffnen: die App noch einmal starten — dann gehen die Einstellungen auf."));
    return saetze.join(u' ');
}

std::optional<QString> OnboardingZustand::konfigurationsSatz() const
{
    const QUrl seite(QStringLiteral(WORTFANG_WEBSEITE));
    // The sentence names the host, so it is left out when there is none. An address that is
    // invalid or not https gives none as well.
    if (!seite.isValid() || seite.scheme() != u"https" || seite.host().isEmpty())
        return std::nullopt;
    return formatiert(tr("Wortfang holt regelmäßig eine kleine Konfigurationsdatei von %1$@. Abschaltbar unter "
                         "Einstellungen → Über → „Konfiguration abrufen“."),
                      {seite.host()});
}

std::optional<QUrl> OnboardingZustand::datenschutzAdresse() const
{
    if (const std::optional<QString> link = Datenschutz::link())
        return QUrl(*link);
    return std::nullopt;
}

// ---- When the speech model cannot be had ----

bool OnboardingZustand::sprachmodellFehlt() const
{
    // A missing model matters only while the device engine is chosen. The empty-function test
    // comes before the call because calling an empty std::function throws.
    return MacMotor::aktuell() == MacMotor::appleLokal && m_dienste.sprachmodellFehlt && m_dienste.sprachmodellFehlt();
}

bool OnboardingZustand::auswegZeigen() const
{
    // After cloudNutzen() has switched the engine, sprachmodellFehlt() is false. The second
    // condition keeps the section and its result on screen.
    return sprachmodellFehlt() || m_auswegGenutzt;
}

QCoro::Task<> OnboardingZustand::cloudNutzen()
{
    const std::shared_ptr<bool> lebt = m_lebt;
    // Held here until the save and the test have answered, whatever the window does meanwhile.
    const std::shared_ptr<SchluesselFeld> feld = m_schluessel;
    // Set before the wait, so the section cannot disappear while the key is being tested.
    m_auswegGenutzt = true;
    auto sichern = feld->sichernUndTesten();
    const bool gesichert = co_await sichern;
    // Only a key that works and serves recognition can carry the dictation.
    const QString s = feld->text();
    // Three things must hold: the key was saved, its test passed, and it belongs to one of the two
    // providers used for recognition. Otherwise the engine stays as it was.
    if (!gesichert || !feld->ok() ||
        (!Einstellungen::istOpenAISchluessel(s) && !Einstellungen::istElevenLabsSchluessel(s)))
        co_return;
    // The choice applies to the whole application, so it is made even if the window has closed
    // meanwhile. Only the members below need the living object.
    MacMotor::setzen(MacMotor::cloud);
    DiagnoseLog::schreiben(QStringLiteral("Onboarding: Cloud-Erkennung gewählt (Sprachmodell fehlt)"));
    if (!*lebt)
        co_return;
    m_cloudGewaehlt = true;
    Q_EMIT geaendert();
}

QString OnboardingZustand::auswegText() const
{
    return tr("Ohne Sprachmodell erkennt die Geräte-Erkennung nichts. So kommst du trotzdem zum ersten Diktat:");
}

// ---- Texts ----

QString OnboardingZustand::hotkeyText() const
{
    // One that cannot be held is not offered: the hint on the first-recording page says why.
    const QString diktat = QStringLiteral("diktat");
    // Both conditions are needed: a shortcut that is set but cannot be held falls back to the
    // general words, just like one that is not set.
    if (const std::optional<QKeyCombination> k = m_dienste.kurzbefehle->kuerzel(diktat);
        k && m_dienste.kurzbefehle->haltbar(diktat))
        return Kurzbefehle::beschreibung(*k);
    return tr("das Diktat-Tastenkürzel");
}

QString OnboardingZustand::erkennungsSatz() const
{
    // The cloud case comes first because the audio leaves the computer there. The download
    // sentence follows for the device engine while it reports any reason for not being ready; a
    // ready device engine and other local engines get the short sentence at the end.
    if (MacMotor::aktuell() == MacMotor::cloud)
        return tr("Nichts zu halten. Deine Aufnahme geht zur Erkennung an den Anbieter deines Schlüssels — "
                  "umstellbar unter Einstellungen → Erkennung.");
    // The default engine's model comes from the network once: said before the first recording.
    if (MacMotor::aktuell() == MacMotor::appleLokal && m_dienste.motorBereitschaft(MacMotor::appleLokal))
        return tr("Nichts zu halten. Die Erkennung läuft auf diesem Rechner; ihr Sprachmodell (rund 142 MB) lädt "
                  "Wortfang dafür einmalig aus dem Netz — den Stand zeigt die Zeile darunter.");
    return tr("Nichts zu halten, die Erkennung läuft auf diesem Rechner.");
}

QString OnboardingZustand::willkommenText() const
{
    // The list order is fixed by the placeholders: %1$@ takes the shortcut and %2$@ the
    // recognition sentence, which a translation may place elsewhere.
    return formatiert(tr("Diktieren in jeder App: %1$@ drücken, sprechen, nochmal drücken — der Text landet an der "
                         "Cursorposition. %2$@"),
                      {hotkeyText(), erkennungsSatz()});
}

QString OnboardingZustand::anleitungText() const
{
    return formatiert(tr("Drück %1$@, sprich einen Satz, drück nochmal — Wortfang zeigt hier mit, was es versteht."),
                      {hotkeyText()});
}

QString OnboardingZustand::ohneMikrofonText() const
{
    // The extra first page outside an installed place moves the rights page from 1 to 2, counted
    // from one.
    return m_dienste.ausserhalbProgrammeOrdner()
               ? tr("Ohne Mikrofon-Zugriff kann Wortfang nichts aufnehmen — den holst du dir auf Seite 2.")
               : tr("Ohne Mikrofon-Zugriff kann Wortfang nichts aufnehmen — den holst du dir auf Seite 1.");
}

QString OnboardingZustand::zurueckText() const
{
    // Must name the same page that zurueckZuRechten() opens: index 1 is page 2, index 0 is page 1.
    return m_dienste.ausserhalbProgrammeOrdner() ? tr("Zurück zu Seite 2") : tr("Zurück zu Seite 1");
}

#include "moc_OnboardingZustand.cpp"
