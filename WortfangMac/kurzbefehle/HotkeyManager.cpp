/*
 * Ties named shortcuts to the application's actions and keeps the conflict state of the dictation
 * shortcut current. `einrichten` runs one check, then watches other programs and registers the
 * handlers. A changed dictation shortcut, or a watched program starting or ending, leads to
 * `nachbarnPruefen`, which writes its findings into `KuerzelKonflikt`. Changes that leave a
 * shortcut unusable are gathered into one notification.
 */
#include "kurzbefehle/HotkeyManager.h"

#include "grund/DiagnoseLog.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/Arbeitsplatz.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/KuerzelMeldung.h"
#include "kurzbefehle/KuerzelNachbarn.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/linux/DBusArbeitsplatz.h"
#include "overlay/Mitteilungen.h"

namespace {

const QString diktat = QStringLiteral("diktat");
const QString abbrechen = QStringLiteral("abbrechen");

} // namespace

// The four collaborators are held by reference, so they must outlive the manager.
HotkeyManager::HotkeyManager(Kurzbefehle& kurzbefehle, Arbeitsplatz& arbeitsplatz, KuerzelKonflikt& konflikt, Uhr& uhr,
                             QObject* parent)
    : QObject(parent)
    , m_kurzbefehle(kurzbefehle)
    , m_arbeitsplatz(arbeitsplatz)
    , m_konflikt(konflikt)
    , m_uhr(uhr)
{
    connect(&m_kurzbefehle, &Kurzbefehle::belegungGewechselt, this, &HotkeyManager::belegungGewechselt);
}

HotkeyManager::~HotkeyManager() = default;

HotkeyManager& HotkeyManager::shared()
{
    // Neither object is ever deleted, so the reference the manager keeps to the workspace stays
    // valid until the process ends.
    static DBusArbeitsplatz* arbeitsplatz = new DBusArbeitsplatz(KuerzelNachbarn::beobachteteApps());
    static HotkeyManager* instanz =
        new HotkeyManager(Kurzbefehle::shared(), *arbeitsplatz, KuerzelKonflikt::shared(), Uhr::system());
    return *instanz;
}

void HotkeyManager::einrichten(Aktionen aktionen)
{
    // A second call is ignored together with its actions; otherwise one key press would run two
    // handlers.
    if (m_eingerichtet)
        return;
    m_eingerichtet = true;

    nachbarnPruefen();

    if (!m_nachbarnBeobachtet) {
        m_nachbarnBeobachtet = true;
        connect(&m_arbeitsplatz, &Arbeitsplatz::programmGestartet, this, &HotkeyManager::nachbarGemeldet);
        connect(&m_arbeitsplatz, &Arbeitsplatz::programmBeendet, this, &HotkeyManager::nachbarGemeldet);
    }

    registrieren(diktat, std::move(aktionen.diktat));
    registrieren(QStringLiteral("bearbeiten"), std::move(aktionen.bearbeiten));
    // Disabled before its handler exists, so Escape is never taken from other programs at start.
    m_kurzbefehle.deaktivieren({abbrechen});
    registrieren(abbrechen, std::move(aktionen.abbrechen));
    registrieren(QStringLiteral("modusWeiter"), std::move(aktionen.modusWeiter));
    registrieren(QStringLiteral("letztesEinfuegen"), std::move(aktionen.letztesEinfuegen));
    registrieren(QStringLiteral("letztesKopieren"), std::move(aktionen.letztesKopieren));
}

void HotkeyManager::registrieren(const QString& name, std::function<void()> aktion)
{
    // An action left empty gets no handler, so the queued call never meets an empty function.
    if (!aktion)
        return;
    m_kurzbefehle.beiTasteGedrueckt(name, this, [this, aktion = std::move(aktion)] {
        // After the key event has been handled, on the main thread.
        QMetaObject::invokeMethod(this, aktion, Qt::QueuedConnection);
    });
}

void HotkeyManager::abbrechenFreigeben(bool laufend)
{
    // The cancel key is held only while something runs; the rest of the time it stays with the
    // other programs.
    if (laufend)
        m_kurzbefehle.aktivieren({abbrechen});
    else
        m_kurzbefehle.deaktivieren({abbrechen});
}

QString HotkeyManager::beschaeftigtText(bool laedt)
{
    return laedt ? QStringLiteral("Wortfang startet noch — gleich geht’s los")
                 : QStringLiteral("Wortfang verarbeitet noch — gleich wieder bereit");
}

void HotkeyManager::belegungGewechselt(const QString& name)
{
    // A change before `einrichten` needs no handling here, because the first check there reads the
    // shortcut as it is by then.
    if (!m_eingerichtet)
        return;
    // The conflict state follows, and with it the settings' hint and the tray's first line.
    if (name == diktat)
        nachbarnPruefen();
    // Several names change with one keyboard map: one notification names them all.
    if (!m_kurzbefehle.haltbar(name) && m_mitteilungen && !m_meldungGeplant) {
        // Set until `wechselMelden` runs: if three names change in one go, the first queues the
        // call and the other two find the flag set, so one message appears.
        m_meldungGeplant = true;
        QMetaObject::invokeMethod(this, &HotkeyManager::wechselMelden, Qt::QueuedConnection);
    }
}

void HotkeyManager::wechselMelden()
{
    m_meldungGeplant = false;
    QList<std::pair<QString, QKeyCombination>> wirkungslos;
    for (const QString& name : Kurzbefehle::namen()) {
        const std::optional<QKeyCombination> kuerzel = m_kurzbefehle.kuerzel(name);
        // The state is read anew instead of being collected from the signals, so a shortcut that
        // works again by now is left out, and a name without a shortcut is no loss to report.
        if (kuerzel && !m_kurzbefehle.haltbar(name))
            wirkungslos.append({name, *kuerzel});
    }
    if (!wirkungslos.isEmpty() && m_mitteilungen)
        m_mitteilungen->zeigen({KuerzelMeldung::wechselText(wirkungslos), true, {}, {}});
}

void HotkeyManager::nachbarGemeldet(const QString& kennung)
{
    if (KuerzelNachbarn::beobachteteApps().contains(kennung))
        nachpruefungPlanen();
}

void HotkeyManager::nachpruefungPlanen()
{
    // The timer is made at the first report and reused, so the check is connected once and not
    // again with every report.
    if (!m_nachpruefung) {
        m_nachpruefung = m_uhr.wecker();
        connect(m_nachpruefung.get(), &Wecker::abgelaufen, this, &HotkeyManager::nachbarnPruefen);
    }
    m_nachpruefung->starten(nachpruefAbstand, false);
}

void HotkeyManager::nachbarnPruefen()
{
    const std::optional<QKeyCombination> kuerzel = m_kurzbefehle.kuerzel(diktat);
    // Without a dictation shortcut there is nothing to probe; all three findings are cleared, or
    // the last conflict would stay on show.
    if (!kuerzel) {
        m_konflikt.setzeDiktatNichtHaltbar(false);
        m_konflikt.setzeDiktatBelegt(false);
        m_konflikt.setzeNachbar(std::nullopt);
        return;
    }
    const QString beschreibung = Kurzbefehle::beschreibung(*kuerzel);

    // Released for the probe, so our own grab does not count as another program's.
    m_kurzbefehle.deaktivieren({diktat});
    const KuerzelKonflikt::Befund befund = m_konflikt.pruefen(*kuerzel);
    // Taken back right after the probe and whatever it found, since dictation would otherwise stay
    // without its key.
    m_kurzbefehle.aktivieren({diktat});
    const bool belegt = befund == KuerzelKonflikt::Befund::belegt;
    if (belegt)
        DiagnoseLog::schreiben(QStringLiteral("Kürzel ") + beschreibung +
                               QStringLiteral(" ist von einer anderen App belegt (-9878)"));
    // No key makes it as it is stored (a symbol typed with AltGr): it is not held at all.
    const bool nichtHaltbar = befund == KuerzelKonflikt::Befund::nichtHaltbar;
    if (nichtHaltbar)
        DiagnoseLog::schreiben(QStringLiteral("Kürzel ") + beschreibung +
                               QStringLiteral(" lässt sich auf dieser Anzeige nicht greifen"));

    const QStringList laufend = m_arbeitsplatz.laufendeKennungen();
    // Stays empty when the program is not running, has no suite or has stored no valid value; the
    // lookup below then gets no setting to go by.
    std::optional<QVariant> chatgptWert;
    if (laufend.contains(KuerzelNachbarn::chatgptSuite())) {
        if (UserDefaults* suite = UserDefaults::suite(KuerzelNachbarn::chatgptSuite())) {
            const QVariant wert = suite->value(KuerzelNachbarn::chatgptSchluessel());
            if (wert.isValid())
                chatgptWert = wert;
        }
    }
    const std::optional<KuerzelNachbarn::Treffer> kandidat = KuerzelNachbarn::treffer(
        KuerzelNachbarn::carbon(*kuerzel), laufend, KuerzelNachbarn::chatgptKuerzel(chatgptWert));

    // Logged only when the neighbour differs from the last one, so repeated checks do not repeat
    // the line. This needs the old value, which is why `setzeNachbar` comes after it.
    if (kandidat && kandidat != m_konflikt.nachbar()) {
        DiagnoseLog::schreiben(QStringLiteral("Kürzel ") + beschreibung + QStringLiteral(": ") + kandidat->name +
                               QStringLiteral(" läuft und nutzt es ") +
                               (kandidat->sicher ? QStringLiteral("laut eigener Einstellung ebenfalls")
                                                 : QStringLiteral("ab Werk vermutlich auch")));
    }
    // The findings are written only now, after the probe and the neighbour lookup, and each is set
    // even when it is negative, so a conflict that has gone is cleared.
    m_konflikt.setzeDiktatNichtHaltbar(nichtHaltbar);
    m_konflikt.setzeDiktatBelegt(belegt);
    m_konflikt.setzeNachbar(kandidat);
}

#include "moc_HotkeyManager.cpp"
