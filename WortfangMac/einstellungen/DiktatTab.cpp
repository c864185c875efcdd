/*
 * Keeps the state behind the dictation settings and turns it into status rows, hints and setters.
 * Some stored settings are mirrored in members, which a queued re-read refreshes after a change of
 * the store; others are read from the store at each call. Signals of the controller, the speech
 * engines, the shortcuts and the login end in geaendert(), and the getters then build their texts
 * from the members and the live objects. The rights arrive through rechteLesen(), a coroutine that
 * can outlast its caller, so it checks after its wait that the tab still exists, as the folder
 * dialog does.
 */
#include "einstellungen/DiktatTab.h"

#include "audio/AppleModellStatus.h"
#include "audio/WhisperMac.h"
#include "diktat/AutoSend.h"
#include "diktat/Bedienungshilfen.h"
#include "diktat/Klangspieler.h"
#include "diktat/MacDiktatController.h"
#include "diktat/MacToene.h"
#include "diktat/Mikrofonzugang.h"
#include "einstellungen/Autostart.h"
#include "einstellungen/Dialoge.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Pfade.h"
#include "grund/SchluesselNachricht.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "politur/MacPolitur.h"
#include "textregeln/ModusAutomatik.h"
#include "verlauf/Mitschrift.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

UserDefaults& speicher()
{
    return Einstellung::speicher();
}

using Stand = Statuszeile::Stand;

} // namespace

DiktatTab::DiktatTab(EinstellungsUmgebung umgebung, QObject* parent)
    : QObject(parent)
    , m_umgebung(std::move(umgebung))
{
    // The members are filled before any connection exists. The controller's present phase counts
    // as already seen, so a tab opened after a finished dictation does not take it for a new one.
    // The rights, the start at login and the transcript line are not read here; they come with
    // rechteAktualisieren().
    einstellungenLesen();
    if (m_umgebung.controller)
        m_letztePhase = m_umgebung.controller->phase();
    beobachten();
}

DiktatTab::~DiktatTab()
{
    // Ends the lifetime the SchwacherBesitzer guards were made with: a coroutine that resumes
    // later finds gilt() false and returns before it touches a member.
    m_lebensdauer.abbrechen();
}

bool DiktatTab::autoSendAktiv(DictationMode modus)
{
    return AutoSend::aktiv(modus);
}

const QList<DictationMode>& DiktatTab::modusAuswahl()
{
    static const QList<DictationMode> liste{DictationMode::message, DictationMode::email, DictationMode::note,
                                            DictationMode::aiPrompt, DictationMode::raw};
    return liste;
}

QString DiktatTab::ordnerTitel()
{
    return tr("Ordner für die Mitschrift wählen — dorthin schreibt Wortfang die Tagesdateien.");
}

QString DiktatTab::ordnerKnopf()
{
    return tr("Auswählen");
}

// ---- Settings and observation ----

void DiktatTab::einstellungenLesen()
{
    m_toeneAktiv = MacToene::aktiv();
    m_toeneLautstaerke = MacToene::lautstaerke();
    // A switch that was never stored counts as off.
    m_autoSendPrompt = speicher().switchValue(Einstellung::autoSendPrompt.name()).value_or(false);
    m_mitschriftAktiv = Mitschrift::aktiv();
    m_mitschriftHerkunft = Mitschrift::herkunftAktiv();
    m_modusAutomatik = ModusAutomatik::istAktiv();
    m_modusAutomatikBrowser = ModusAutomatik::browserAktiv();
    m_mitschriftOrdner = Mitschrift::ordner();
}

void DiktatTab::beobachten()
{
    // Enough for values the getters fetch live from their objects: there is no member to refresh,
    // so the signal alone will do.
    const auto neu = [this] { Q_EMIT geaendert(); };
    // Every setting the tab shows follows the store, also when another window or process wrote it.
    // Read after the write is done, once for a burst of writes: a write may come from inside a
    // reader the tab itself calls (the one-time mode-id migration).
    connect(&speicher(), &UserDefaults::changed, this, [this] {
        if (m_lesenGeplant)
            return;
        m_lesenGeplant = true;
        // With `this` as context, the queued call is dropped when the tab is destroyed before it
        // runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the reading, so that a write set off by the reading itself plans
                // another pass instead of being lost.
                m_lesenGeplant = false;
                einstellungenLesen();
                Q_EMIT geaendert();
            },
            Qt::QueuedConnection);
    });
    if (MacDiktatController* c = m_umgebung.controller) {
        connect(c, &MacDiktatController::phaseGeaendert, this, &DiktatTab::phaseGesehen);
        connect(c, &MacDiktatController::gewaehltesMikrofonIDGeaendert, this, neu);
        connect(c, &MacDiktatController::verfuegbareMikrofoneGeaendert, this, neu);
    }
    if (AppleModellStatus* a = m_umgebung.appleStatus)
        connect(a, &AppleModellStatus::zustandGeaendert, this, neu);
    if (WhisperMac* w = m_umgebung.whisper) {
        connect(w, &WhisperMac::downloadFortschrittGeaendert, this, neu);
        connect(w, &WhisperMac::vorhandeneVariantenGeaendert, this, neu);
        connect(w, &WhisperMac::ladendeVarianteGeaendert, this, neu);
        connect(w, &WhisperMac::gewaehlteVarianteGeaendert, this, neu);
        connect(w, &WhisperMac::motorGeaendert, this, neu);
    }
    if (KuerzelKonflikt* k = m_umgebung.konflikt) {
        connect(k, &KuerzelKonflikt::diktatBelegtGeaendert, this, neu);
        connect(k, &KuerzelKonflikt::diktatNichtHaltbarGeaendert, this, neu);
        connect(k, &KuerzelKonflikt::nachbarGeaendert, this, neu);
    }
    if (Kurzbefehle* k = m_umgebung.kurzbefehle)
        connect(k, &Kurzbefehle::geaendert, this, neu);
    if (m_umgebung.anbindungen.chatgptBeobachten) {
        // The handler calls chatgptVerbunden without testing it: whoever sets chatgptBeobachten
        // must set both.
        m_umgebung.anbindungen.chatgptBeobachten(this, [this] {
            m_chatgptVerbunden = m_umgebung.anbindungen.chatgptVerbunden();
            Q_EMIT geaendert();
        });
    }
    connect(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert, this,
            &DiktatTab::schluesselLesen);
    // The cast gives null under a plain QCoreApplication, which has no application state to
    // follow.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState zustand) {
            // The user grants rights outside this program, and none of the signals connected here
            // reports that. Coming back to the foreground is therefore the moment to ask again.
            if (zustand != Qt::ApplicationActive)
                return;
            // The task object goes at the end of this scope, but QCoro lets the suspended
            // coroutine run on to its end; the guard inside it covers the case that the tab is
            // gone by then.
            QCoro::Task<> lesen = rechteLesen();
        });
    }
}

void DiktatTab::phaseGesehen()
{
    const MacDiktatPhase phase = m_umgebung.controller->phase();
    // A repeated signal with an equal phase is no change, so one completed dictation refreshes the
    // transcript line and the rights once.
    const bool wechsel = !(phase == m_letztePhase);
    m_letztePhase = phase;
    // Only a dictation that just completed refreshes the transcript count and the rights.
    if (wechsel && phase.ist(MacDiktatPhase::Fall::fertig)) {
        mitschriftStandAktualisieren();
        QCoro::Task<> lesen = rechteLesen();
    }
    Q_EMIT geaendert();
}

// Reads again what no signal connected here announces: the start at login, the transcript line and
// the rights. geaendert() comes several times in one call, and once more when the accessibility
// answer arrives later.
void DiktatTab::rechteAktualisieren()
{
    if (m_umgebung.autostart)
        m_autostart = m_umgebung.autostart->aktiv();
    mitschriftStandAktualisieren();
    QCoro::Task<> lesen = rechteLesen();
}

QCoro::Task<> DiktatTab::rechteLesen()
{
    // QCoro starts a task at once, so everything up to the first wait runs inside the caller's
    // call: microphone, login and keys are up to date when it returns, and only the accessibility
    // answer may come later.
    const SchwacherBesitzer<DiktatTab> w(this, m_lebensdauer);
    if (m_umgebung.mikrofone)
        m_mikrofonErlaubt = m_umgebung.mikrofone->erlaubnis() == Mikrofonzugang::Erlaubnis::erlaubt;
    if (m_umgebung.anbindungen.chatgptVerbunden)
        m_chatgptVerbunden = m_umgebung.anbindungen.chatgptVerbunden();
    // Its geaendert() also announces the microphone and login values set above, so the early
    // return below leaves nothing unreported.
    schluesselLesen();
    if (!m_umgebung.bedienungshilfen)
        co_return;
    Bedienungshilfen* hilfen = m_umgebung.bedienungshilfen;
    QCoro::Task<bool> frage = hilfen->vertraut();
    const bool vertraut = co_await frage;
    // The tab may have been destroyed during the wait; without this test the lines below would
    // write into freed memory.
    if (!w.gilt())
        co_return;
    m_axVertraut = vertraut;
    Q_EMIT geaendert();
}

// Serves both as the slot for a changed key and as a step of rechteLesen(). It emits even when no
// schluessellage function is set, and rechteLesen() relies on that.
void DiktatTab::schluesselLesen()
{
    if (m_umgebung.anbindungen.schluessellage)
        m_schluessel = m_umgebung.anbindungen.schluessellage();
    Q_EMIT geaendert();
}

// ---- Stored settings ----

QString DiktatTab::motorRoh() const
{
    // Asked of the store at each call, so the recognition row sees a new engine even before the
    // queued re-read has run.
    return Einstellung::macMotor.lesen(speicher());
}

QString DiktatTab::politurRoh() const
{
    return Einstellung::macPolitur.lesen(speicher());
}

DictationMode DiktatTab::modus() const
{
    // A stored id that names no mode gives message, so callers always have a mode to work with.
    return DictationMode::aus(Einstellungen::diktatModus()).value_or(DictationMode::message);
}

bool DiktatTab::nurZwischenablage() const
{
    return Einstellung::nurZwischenablage.lesen(speicher());
}

bool DiktatTab::zwischenablageBehalten() const
{
    return Einstellung::zwischenablageBehalten.lesen(speicher());
}

// ---- Status section ----

QString DiktatTab::statusTitel() const
{
    const std::optional<QKeyCombination> kuerzel =
        m_umgebung.kurzbefehle ? m_umgebung.kurzbefehle->kuerzel(QStringLiteral("diktat")) : std::nullopt;
    // Without a Kurzbefehle object there is no shortcut either, so this return also protects the
    // unchecked m_umgebung.kurzbefehle access below.
    if (!kuerzel)
        return tr("Kein Diktat-Kürzel gesetzt — hier unten festlegen");
    // Pressing it does nothing then, whatever the rows below say of the rest.
    if (!m_umgebung.kurzbefehle->haltbar(QStringLiteral("diktat")))
        return formatiert(tr("%1$@ wirkt nicht — hier unten ein anderes Kürzel festlegen"),
                          {Kurzbefehle::beschreibung(*kuerzel)});
    return formatiert(tr("Was beim Drücken von %1$@ passiert"), {Kurzbefehle::beschreibung(*kuerzel)});
}

QList<DiktatTab::Zeile> DiktatTab::statusZeilen() const
{
    QList<Zeile> zeilen{erkennungZeile(), politurZeile()};
    if (m_mikrofonErlaubt) {
        // The right alone decides the row's state: without a controller it stays gut, just with an
        // empty text.
        const QString mikrofon = m_umgebung.controller ? m_umgebung.controller->mikrofonHinweis() : QString();
        zeilen.append({tr("Mikrofon"), mikrofon, Stand::gut});
    } else {
        zeilen.append({tr("Mikrofon"), tr("fehlt"), Stand::problem});
    }
    if (m_axVertraut)
        zeilen.append({tr("Bedienungshilfen"), tr("erteilt"), Stand::gut});
    else
        zeilen.append({tr("Bedienungshilfen"), tr("fehlt — nur Zwischenablage"), Stand::problem});
    return zeilen;
}

std::optional<QString> DiktatTab::bedienungshilfenErklaerung() const
{
    if (m_axVertraut)
        return std::nullopt;
    // Only the accessibility bus tells what kind of field has the focus; without it the paste goes
    // into a password field as into any other.
    return tr("Ohne den Bedienungshilfen-Bus erkennt Wortfang kein Passwortfeld: Ein Diktat wird dann auch in "
              "ein Passwortfeld eingefügt.");
}

DiktatTab::Zeile DiktatTab::erkennungZeile() const
{
    // A stored id that names no engine is judged as appleLokal, so the row still has a label.
    const MacMotor motor = MacMotor::aus(motorRoh()).value_or(MacMotor::appleLokal);
    // Filled only from the objects that are present; for an absent one the defaults of Motorlage
    // stand.
    Statuszeile::Motorlage lage;
    if (m_umgebung.appleStatus)
        lage.apple = m_umgebung.appleStatus->zustand();
    if (m_umgebung.whisper)
        lage.whisper = WhisperLage::von(*m_umgebung.whisper);
    lage.schluessel = m_schluessel;
    const std::optional<Statuszeile::Bereitschaft> b = Statuszeile::motorBereitschaft(motor, lage);
    // No verdict means there is nothing to add: the label stands alone and the row is gut.
    // Otherwise the verdict brings both the text after the dash and the state.
    if (!b)
        return {tr("Erkennung"), motor.label(), Stand::gut};
    return {tr("Erkennung"), formatiert(tr("%1$@ — %2$@"), {motor.label(), b->text}), b->stand};
}

// The first match decides: raw mode comes before any route, then "chatgpt", then "key". Every
// other stored value, an unknown one included, is shown as the local route at the end.
DiktatTab::Zeile DiktatTab::politurZeile() const
{
    const QString titel = tr("Politur");
    if (modus() == DictationMode::raw) {
        // With the mode following the app, the stored raw mode is only the starting point, so a
        // plain "aus" would be untrue for some apps.
        if (m_modusAutomatik)
            return {titel, tr("aus — außer in Mail-, Messenger- und Notiz-Apps (Modus folgt der App)"), Stand::offen};
        return {titel, tr("aus — Modus „Nur Transkript“"), Stand::offen};
    }
    const QString weg = politurRoh();
    if (weg == u"chatgpt") {
        const QString label = MacPolitur(MacPolitur::chatgpt).label();
        if (m_chatgptVerbunden)
            return {titel, label, Stand::gut};
        return {titel, formatiert(tr("%1$@ — nicht angemeldet (Tab „Politur“)"), {label}), Stand::problem};
    }
    if (weg == u"key") {
        const QString label = MacPolitur(MacPolitur::byoKey).label();
        if (m_schluessel.politur)
            return {titel, label, Stand::gut};
        return {titel, formatiert(tr("%1$@ — kein Schlüssel (Tab „Erkennung“)"), {label}), Stand::problem};
    }
    const QString label = MacPolitur(MacPolitur::fmLokal).label();
    // Without the function there is no reason against the model, and the row reads as ready.
    const std::optional<QString> grund =
        m_umgebung.anbindungen.lokalesModellGrund ? m_umgebung.anbindungen.lokalesModellGrund() : std::nullopt;
    if (!grund)
        return {titel, label, Stand::gut};
    // No server set up is the usual state, not a fault: the route polishes by the rules then.
    if (Einstellungen::lokalesModellAdresse().trimmed().isEmpty())
        return {titel, tr("Regeln — kein lokales Sprachmodell eingerichtet (Tab „Politur“)"), Stand::gut};
    return {titel, formatiert(tr("%1$@ — %2$@"), {label, MacPolitur::systemeinstellungenStatt(*grund)}),
            Stand::problem};
}

std::optional<QString> DiktatTab::rechteHinweis() const
{
    // Each missing right adds its own text: two missing give one paragraph joined by a space, and
    // none missing gives no hint at all.
    QStringList teile;
    if (!m_mikrofonErlaubt)
        teile.append(tr("Mikrofon-Recht: Der Tondienst (PulseAudio oder PipeWire) verweigert Wortfang die Aufnahme — "
                        "unter Systemeinstellungen → Datenschutz → Mikrofon freigeben, danach Wortfang neu starten."));
    if (!m_axVertraut)
        teile.append(tr("Bedienungshilfen-Recht: Systemeinstellungen → Barrierefreiheit (die Bedienungshilfen des "
                        "Desktops einschalten, danach laufende Programme neu starten). Ohne dieses Recht landet jedes "
                        "Diktat in der Zwischenablage und wird mit Strg+V eingefügt."));
    if (teile.isEmpty())
        return std::nullopt;
    return teile.join(u' ');
}

std::optional<QString> DiktatTab::konfliktHinweis() const
{
    if (!m_umgebung.konflikt)
        return std::nullopt;
    return m_umgebung.konflikt->hinweisText();
}

bool DiktatTab::cloudHinweisSichtbar() const
{
    // m_mitschriftHinweis follows the switch in setMitschriftAktiv(); a stored "on" that is merely
    // read does not set it. The path part is that of iCloud Drive on macOS. Its closing slash
    // means that only folders below "Mobile Documents" match, not that folder itself.
    return m_mitschriftHinweis && m_mitschriftAktiv &&
           m_mitschriftOrdner.contains(QStringLiteral("/Library/Mobile Documents/"));
}

// ---- Controls ----

void DiktatTab::modusSetzen(DictationMode modus)
{
    // No member mirrors the mode, as modus() asks the store. The change signals of both writes
    // fall into one queued re-read and so into one geaendert().
    Einstellung::dictationMode.schreiben(speicher(), modus.kennung());
    // A custom mode that was active is switched off.
    Einstellung::eigenerModusAktiv.schreiben(speicher(), QString());
}

void DiktatTab::setModusAutomatik(bool an)
{
    // The member changes at once, while the re-read after the write comes only later. The stored
    // key has the opposite sense: switching on writes false to modusAutomatikAus.
    m_modusAutomatik = an;
    Einstellung::modusAutomatikAus.schreiben(speicher(), !an);
}

void DiktatTab::setModusAutomatikBrowser(bool an)
{
    m_modusAutomatikBrowser = an;
    Einstellung::modusAutomatikBrowser.schreiben(speicher(), an);
}

void DiktatTab::setNurZwischenablage(bool an)
{
    Einstellung::nurZwischenablage.schreiben(speicher(), an);
}

void DiktatTab::setZwischenablageBehalten(bool an)
{
    Einstellung::zwischenablageBehalten.schreiben(speicher(), an);
}

void DiktatTab::setAutoSendPrompt(bool an)
{
    m_autoSendPrompt = an;
    Einstellung::autoSendPrompt.schreiben(speicher(), an);
}

void DiktatTab::setMitschriftAktiv(bool an)
{
    m_mitschriftAktiv = an;
    // Arms the cloud notice when the user switches the transcript on here, and takes it back when
    // it is switched off.
    m_mitschriftHinweis = an;
    Einstellung::mitschriftAus.schreiben(speicher(), !an);
}

void DiktatTab::setMitschriftHerkunft(bool an)
{
    m_mitschriftHerkunft = an;
    Einstellung::mitschriftHerkunftAus.schreiben(speicher(), !an);
}

QCoro::Task<> DiktatTab::ordnerWaehlen()
{
    if (!m_umgebung.dialoge)
        co_return;
    const SchwacherBesitzer<DiktatTab> w(this, m_lebensdauer);
    const QFileInfo ordner(m_mitschriftOrdner);
    // A folder that is gone cannot be opened, so the dialog starts in its parent: for a missing
    // /home/a/Notizen that is /home/a.
    const QString start = ordner.isDir() ? ordner.absoluteFilePath() : ordner.absolutePath();
    Dialoge* dialoge = m_umgebung.dialoge;
    QCoro::Task<std::optional<QString>> frage = dialoge->ordnerWaehlen(start, ordnerTitel(), ordnerKnopf());
    const std::optional<QString> gewaehlt = co_await frage;
    // gilt() must come first, since the members may be used only while the tab lives. A cancelled
    // dialog or an empty path leaves the setting as it was.
    if (!w.gilt() || !gewaehlt || gewaehlt->isEmpty())
        co_return;
    // A folder the transcript writer could not write to would fail at every dictation: it is not
    // taken, and the folder in use stays.
    const QFileInfo neu(*gewaehlt);
    if (!neu.isDir() || !neu.isWritable()) {
        m_mitschriftFehler = true;
        m_mitschriftStand = formatiert(tr("„%1$@“ ist kein beschreibbarer Ordner — die Mitschrift bleibt in %2$@."),
                                       {Pfade::mitTilde(*gewaehlt), Pfade::mitTilde(m_mitschriftOrdner)});
        DiagnoseLog::schreiben(QStringLiteral("Mitschrift: gewählter Ordner nicht beschreibbar"));
        // Emitted here because this path skips mitschriftStandAktualisieren(), which would replace
        // the message just set.
        Q_EMIT geaendert();
        co_return;
    }
    // Stored as an absolute path, so it does not depend on the working directory. The member is
    // set right after, without waiting for the queued re-read, so ordnerOeffnen() already uses the
    // new folder.
    Einstellung::mitschriftOrdner.schreiben(speicher(), neu.absoluteFilePath());
    m_mitschriftOrdner = neu.absoluteFilePath();
    mitschriftStandAktualisieren();
}

void DiktatTab::ordnerOeffnen()
{
    // A folder that vanished is made again as the transcript writer makes it (private); the file
    // manager is asked either way.
    Mitschrift::ordnerBereit(m_mitschriftOrdner);
    if (m_umgebung.arbeitsflaeche)
        m_umgebung.arbeitsflaeche->oeffnen(QUrl::fromLocalFile(m_mitschriftOrdner));
}

void DiktatTab::mitschriftStandAktualisieren()
{
    // A reported failure takes the place of the day's count, and stays in view until Mitschrift no
    // longer reports one.
    if (const std::optional<QString> fehler = Mitschrift::letzterFehler()) {
        m_mitschriftStand = formatiert(tr("Zuletzt fehlgeschlagen: %1$@"), {*fehler});
        m_mitschriftFehler = true;
    } else {
        // Taken once, so that the file name and the count speak of the same moment even when
        // midnight passes between the two calls.
        const QDateTime jetzt = m_umgebung.uhr ? m_umgebung.uhr->jetzt() : QDateTime::currentDateTime();
        const QString datei =
            Mitschrift::tagesSchluessel(jetzt, QTimeZone::systemTimeZone()) + QStringLiteral("-mac.md");
        m_mitschriftFehler = false;
        m_mitschriftStand =
            formatiert(tr("Heute: %1$lld Einträge in %2$@"), {qint64(Mitschrift::eintraege(jetzt)), datei});
    }
    Q_EMIT geaendert();
}

void DiktatTab::setToeneAktiv(bool an)
{
    m_toeneAktiv = an;
    Einstellung::toeneAktiv.schreiben(speicher(), an);
}

void DiktatTab::setToeneLautstaerke(double wert)
{
    // NaN is caught first: every comparison with it is false, so std::clamp would pass it on to
    // the store. Other values are brought into range: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    const double v = std::isnan(wert) ? 0.0 : std::clamp(wert, 0.0, 1.0);
    m_toeneLautstaerke = v;
    Einstellung::toeneLautstaerke.schreiben(speicher(), v);
}

void DiktatTab::probeton()
{
    // Goes by MacToene and not by the members, so a new volume has to be set through
    // setToeneLautstaerke() before the sample is played.
    if (!MacToene::aktiv() || !m_umgebung.klang)
        return;
    // The theme's sound for a volume change; silence where the theme has none.
    m_umgebung.klang->spielen(QStringLiteral("audio-volume-change"), MacToene::lautstaerke());
}

void DiktatTab::autostartSetzen(bool an)
{
    if (!m_umgebung.autostart)
        return;
    const std::optional<Autostart::Fehler> fehler = m_umgebung.autostart->setzen(an);
    // Read back instead of taking over `an`: after a failed switch the tab shows the state that
    // really holds. A successful one also clears the error text of an earlier attempt.
    m_autostart = m_umgebung.autostart->aktiv();
    m_autostartFehler = fehler ? std::optional<QString>(Autostart::fehlerText(*fehler)) : std::nullopt;
    Q_EMIT geaendert();
}

void DiktatTab::kuerzelGeaendert()
{
    // Emits nothing itself; when the shortcut or conflict values change, the signals connected in
    // beobachten() bring geaendert().
    if (m_umgebung.kuerzelPruefen)
        m_umgebung.kuerzelPruefen();
}

#include "moc_DiktatTab.cpp"
