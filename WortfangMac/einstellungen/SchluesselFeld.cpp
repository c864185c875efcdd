#include "einstellungen/SchluesselFeld.h"

#include "einstellungen/Schluesselablage.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "grund/SchluesselNachricht.h"

#include <QCoroFuture>

#include <utility>

SchluesselFeld::SchluesselFeld(Pruefer pruefen, Leer leer, QObject* parent)
    : QObject(parent)
    , m_pruefen(std::move(pruefen))
    , m_leer(leer)
{
    connect(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert, this, [this] {
        if (!m_sendetSelbst) {
            QCoro::Task<> folgen = gespeichertNachfuehren();
        }
    });
}

SchluesselFeld::~SchluesselFeld()
{
    m_lebensdauer.abbrechen();
}

void SchluesselFeld::gespeichertZeigen(const Keychain::Abfrage& gespeichert)
{
    m_text = gespeichert.wert.value_or(QString());
    m_gezeigt = gespeichert.wert;
    m_gespeichertUnbekannt = gespeichert.unbekannt();
}

QCoro::Task<> SchluesselFeld::gespeichertNachfuehren()
{
    const SchwacherBesitzer<SchluesselFeld> w(this, m_lebensdauer);
    // Only a field that shows what it stood for follows; what the user typed stays.
    const QString vorher = m_text;
    if (m_text != m_gezeigt.value_or(QString()) || m_laeuft || m_wartet)
        co_return;
    QFuture<Keychain::Abfrage> lesen = imEigenenFaden([] { return Keychain::abfragen(Keychain::cloudKonto()); });
    const Keychain::Abfrage jetzt = co_await lesen;
    if (!w.gilt() || jetzt.unbekannt() || m_text != vorher || m_laeuft || m_wartet)
        co_return;
    if (jetzt.wert == m_gezeigt && !m_gespeichertUnbekannt)
        co_return;
    // Another key: what was said of the last one does not hold for it.
    gespeichertZeigen(jetzt);
    m_ergebnis.reset();
    m_ok = false;
    m_nichtBestanden = false;
    Q_EMIT geaendert();
}

void SchluesselFeld::eingabeGeaendert(const QString& text)
{
    m_text = text;
    if (!m_ergebnis && !m_ok)
        return;
    m_ergebnis.reset();
    m_ok = false;
    Q_EMIT geaendert();
}

void SchluesselFeld::setWartet(bool wartet)
{
    if (m_wartet == wartet)
        return;
    m_wartet = wartet;
    Q_EMIT geaendert();
}

QCoro::Task<SchluesselFeld::Leerung> SchluesselFeld::leeresFeldKlaeren()
{
    const SchwacherBesitzer<SchluesselFeld> w(this, m_lebensdauer);
    // The user pressed save: the keyring may ask for its password.
    setWartet(true);
    const bool altesKonto = m_leer == Leer::entfernt;
    QFuture<std::pair<Keychain::Abfrage, Keychain::Abfrage>> lesen = imEigenenFaden([altesKonto] {
        const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
        const Keychain::Abfrage erkennung = Keychain::abfragen(Keychain::cloudKonto());
        // Asked only once the keyring has answered: a refused prompt is not put up twice.
        if (!altesKonto || erkennung.unbekannt())
            return std::pair{erkennung, Keychain::Abfrage{}};
        return std::pair{erkennung, Keychain::abfragen(Keychain::cleanupKonto())};
    });
    const std::pair<Keychain::Abfrage, Keychain::Abfrage> gelesen = co_await lesen;
    const Keychain::Abfrage& jetzt = gelesen.first;
    const Keychain::Abfrage& politur = gelesen.second;
    if (!w.gilt())
        co_return Leerung{};
    setWartet(false);
    const bool warUnbekannt = m_gespeichertUnbekannt;
    m_gespeichertUnbekannt = jetzt.unbekannt();
    if (jetzt.unbekannt() || politur.unbekannt())
        co_return Leerung{Schluesselablage::nichtErreichbarText(), {}};
    if (m_leer == Leer::behaelt) {
        // What is stored is what the field stands for; nothing is there: nothing to use.
        if (!jetzt.wert)
            co_return Leerung{tr("Kein Schlüssel eingetragen."), {}};
        m_text = *jetzt.wert;
        m_gezeigt = jetzt.wert;
        co_return Leerung{};
    }
    if (jetzt.wert && jetzt.wert != m_gezeigt) {
        m_text = *jetzt.wert;
        m_gezeigt = jetzt.wert;
        if (warUnbekannt)
            co_return Leerung{tr("Der gespeicherte Schlüssel war gesperrt und steht jetzt im Feld — nichts entfernt. "
                                 "Zum Entfernen das Feld leeren und erneut sichern."),
                              {}};
        co_return Leerung{tr("Inzwischen ist ein anderer Schlüssel gespeichert; er steht jetzt im Feld — nichts "
                             "entfernt. Zum Entfernen das Feld leeren und erneut sichern."),
                          {}};
    }
    // The key the field showed; the older polish account goes too where it holds the same one, since
    // the own-key route would otherwise take it from there and store it back.
    Leerung l;
    if (jetzt.wert)
        l.konten.append(Keychain::cloudKonto());
    if (m_gezeigt && politur.wert == m_gezeigt)
        l.konten.append(Keychain::cleanupKonto());
    co_return l;
}

QCoro::Task<bool> SchluesselFeld::sichernUndTesten()
{
    const SchwacherBesitzer<SchluesselFeld> w(this, m_lebensdauer);
    m_text = m_text.trimmed();

    // What the store would not hold as typed, or what no provider takes, is not stored: what is
    // stored stays as it was.
    std::optional<QString> fehler = Schluesselablage::schluesselFehler(m_text);
    // An empty field stands for a removal only of the key it showed, if that is still stored.
    QStringList entfernen;
    if (!fehler && m_text.isEmpty()) {
        auto klaeren = leeresFeldKlaeren();
        Leerung leerung = co_await klaeren;
        if (!w.gilt())
            co_return false;
        fehler = std::move(leerung.meldung);
        entfernen = std::move(leerung.konten);
    }
    const QString schluessel = m_text;
    if (!fehler && (!schluessel.isEmpty() || !entfernen.isEmpty())) {
        auto ablegen = schluessel.isEmpty() ? Schluesselablage::loeschen(entfernen)
                                            : Schluesselablage::sichern(schluessel, Keychain::cloudKonto());
        setWartet(true);
        fehler = co_await ablegen;
        if (!w.gilt())
            co_return false;
        setWartet(false);
    }
    if (fehler) {
        m_ergebnis = *fehler;
        m_ok = false;
        Q_EMIT geaendert();
        co_return false;
    }

    m_gezeigt = schluessel.isEmpty() ? std::nullopt : std::optional(schluessel);
    m_sendetSelbst = true;
    SchluesselNachricht::shared().senden();
    m_sendetSelbst = false;
    m_gespeichertUnbekannt = false;
    m_nichtBestanden = false;
    m_laeuft = true;
    m_ergebnis.reset();
    Q_EMIT geaendert();

    if (!m_pruefen) {
        m_laeuft = false;
        Q_EMIT geaendert();
        co_return true;
    }
    QCoro::Task<SchluesselPruefung> pruefung = m_pruefen(schluessel);
    const SchluesselPruefung ergebnis = co_await pruefung;
    if (!w.gilt())
        co_return true;
    m_ergebnis = ergebnisText(ergebnis.meldung, ergebnis.art, schluessel);
    m_ok = ergebnis.art == 0;
    m_nichtBestanden = !m_ok;
    m_laeuft = false;
    Q_EMIT geaendert();
    co_return true;
}

QString SchluesselFeld::ergebnisText(const QString& meldung, int art, const QString& schluessel)
{
    if (schluessel.isEmpty())
        return meldung;
    QString m = meldung;
    if (art == 0 && Einstellungen::istGoogleSchluessel(schluessel))
        m += tr(" — bedient aber nur die Politur, nicht die Cloud-Erkennung; dafür gehört hier sk-… (OpenAI) oder "
                "sk_… (ElevenLabs) hin.");
    // A key too short for a meaningful tail shows none: no view shows a whole key.
    if (schluessel.size() < 5)
        return m;
    return formatiert(tr("%1$@ (endet auf …%2$@)"), {m, schluessel.right(4)});
}

#include "moc_SchluesselFeld.cpp"
