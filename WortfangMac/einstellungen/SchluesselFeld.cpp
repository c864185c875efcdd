#include "einstellungen/SchluesselFeld.h"

#include "einstellungen/Schluesselablage.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "grund/SchluesselNachricht.h"

#include <QCoroFuture>

SchluesselFeld::SchluesselFeld(Pruefer pruefen, Leer leer, QObject* parent)
    : QObject(parent)
    , m_pruefen(std::move(pruefen))
    , m_leer(leer)
{}

SchluesselFeld::~SchluesselFeld()
{
    m_lebensdauer.abbrechen();
}

void SchluesselFeld::gespeichertZeigen(const Keychain::Abfrage& gespeichert)
{
    m_text = gespeichert.wert.value_or(QString());
    m_gespeichertUnbekannt = gespeichert.unbekannt();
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

QCoro::Task<std::optional<QString>> SchluesselFeld::leeresFeldKlaeren()
{
    const SchwacherBesitzer<SchluesselFeld> w(this, m_lebensdauer);
    // The user pressed save: the keyring may ask for its password.
    setWartet(true);
    QFuture<Keychain::Abfrage> lesen = imEigenenFaden([] {
        const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
        return Keychain::abfragen(Keychain::cloudKonto());
    });
    const Keychain::Abfrage jetzt = co_await lesen;
    if (!w.gilt())
        co_return std::nullopt;
    setWartet(false);
    m_gespeichertUnbekannt = jetzt.unbekannt();
    if (jetzt.unbekannt())
        co_return Schluesselablage::nichtErreichbarText();
    if (m_leer == Leer::behaelt) {
        // What is stored is what the field stands for; nothing is there: nothing to use.
        if (!jetzt.wert)
            co_return tr("Kein Schlüssel eingetragen.");
        m_text = *jetzt.wert;
        co_return std::nullopt;
    }
    if (jetzt.wert) {
        m_text = *jetzt.wert;
        co_return tr("Der gespeicherte Schlüssel war gesperrt und steht jetzt im Feld — nichts entfernt. Zum "
                     "Entfernen das Feld leeren und erneut sichern.");
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SchluesselFeld::sichernUndTesten()
{
    const SchwacherBesitzer<SchluesselFeld> w(this, m_lebensdauer);
    m_text = m_text.trimmed();

    // What the store would not hold as typed, or what no provider takes, is not stored: what is
    // stored stays as it was.
    std::optional<QString> fehler = Schluesselablage::schluesselFehler(m_text);
    // An empty field stands for a removal only where the field showed the key it removes.
    if (!fehler && m_text.isEmpty() && (m_gespeichertUnbekannt || m_leer == Leer::behaelt)) {
        auto klaeren = leeresFeldKlaeren();
        fehler = co_await klaeren;
        if (!w.gilt())
            co_return false;
    }
    const QString schluessel = m_text;
    if (!fehler) {
        // Removing the key clears the older polish account too: the own-key route would otherwise
        // take it from there and store it back.
        auto ablegen = schluessel.isEmpty()
                           ? Schluesselablage::loeschen({Keychain::cloudKonto(), Keychain::cleanupKonto()})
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

    SchluesselNachricht::shared().senden();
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
