#include "grund/Keychain.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/GeheimTresor.h"
#include "grund/TresorZwischenspeicher.h"
#include "grund/UserDefaults.h"
#include "grund/linux/SecretServiceTresor.h"

#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <charconv>

namespace {

std::atomic<GeheimTresor*> ersatz{nullptr};

// Whatever the store holds for us is masked in every log line from then on; the token's expiry
// time is no secret.
void maskieren(const QString& wert, const QString& konto)
{
    if (konto != Keychain::chatgptAblaufKonto())
        DiagnoseLog::geheimnisMerken(wert);
}

TresorZwischenspeicher& secretService()
{
    // Never destroyed: the start-up's key warm-up runs on a detached thread that may still be
    // inside a read when a quick quit runs the destructors of statics.
    static auto* dienstTresor = new SecretServiceTresor(Keychain::dienst());
    static auto* zwischenspeicher = new TresorZwischenspeicher(*dienstTresor);
    return *zwischenspeicher;
}

} // namespace

namespace Keychain {

GeheimTresor& tresor()
{
    if (GeheimTresor* t = ersatz.load())
        return *t;
    return secretService();
}

void vergessen()
{
    secretService().vergessen();
}

void vorlesen(const QStringList& konten)
{
    // The one prompt the program may show unasked: at start, so the first dictation finds its keys.
    const TresorAnlassBereich start(TresorAnlass::start);
    for (const QString& konto : konten)
        (void)tresor().lesen(konto);
}

bool ohneWarten(const QStringList& konten)
{
    if (ersatz.load())
        return true;
    return std::all_of(konten.cbegin(), konten.cend(),
                       [](const QString& konto) { return secretService().gemerkt(konto); });
}

TresorErsatz::TresorErsatz(GeheimTresor& neu)
    : m_vorher(ersatz.exchange(&neu))
{}

TresorErsatz::~TresorErsatz()
{
    ersatz.store(m_vorher);
}

Abfrage abfragen(const QString& konto)
{
    const GeheimTresor::Gelesen gelesen = tresor().lesen(konto);
    if (gelesen.status != TresorStatus::ok)
        return {gelesen.status, std::nullopt};
    if (!gelesen.daten)
        return {TresorStatus::abgelehnt, std::nullopt};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*gelesen.daten);
    if (utf8.hasError())
        return {TresorStatus::abgelehnt, std::nullopt};
    maskieren(text, konto);
    return {TresorStatus::ok, text};
}

std::optional<QString> lesen(const QString& konto)
{
    return abfragen(konto).wert;
}

TresorStatus speichern(const QString& wert, const QString& konto)
{
    return speichernWieGegeben(wert.trimmed(), konto);
}

TresorStatus speichernWieGegeben(const QString& wert, const QString& konto)
{
    if (wert.isEmpty())
        return loeschen(konto);
    maskieren(wert, konto);
    const QByteArray daten = wert.toUtf8();
    const TresorStatus aktualisiert = tresor().aktualisieren(konto, daten);
    const bool neu = aktualisiert == TresorStatus::nichtGefunden;
    const TresorStatus status = neu ? tresor().hinzufuegen(konto, daten) : aktualisiert;
    DiagnoseLog::schreiben(QStringLiteral("Keychain ") + (neu ? QStringLiteral("add ") : QStringLiteral("update ")) +
                           konto + QStringLiteral(": status=") + QString::number(int(status)));
    return status;
}

Bestaetigung sichernBestaetigt(const QString& wert, const QString& konto)
{
    if (wert.isEmpty())
        return loeschenBestaetigt({konto});
    const TresorStatus status = speichernWieGegeben(wert, konto);
    if (status == TresorStatus::keinSchluesselbund)
        return Bestaetigung::keinSchluesselbund;
    if (status != TresorStatus::ok)
        return Bestaetigung::nichtErreichbar;
    // Read back from the store itself: a write it answered with ok may still not have landed.
    const GeheimTresor::Gelesen zurueck = tresor().nachfragen(konto);
    if (zurueck.status == TresorStatus::ok)
        return zurueck.daten == wert.toUtf8() ? Bestaetigung::erledigt : Bestaetigung::nichtUebernommen;
    return zurueck.status == TresorStatus::nichtGefunden ? Bestaetigung::nichtUebernommen
                                                         : Bestaetigung::nichtErreichbar;
}

Bestaetigung loeschenBestaetigt(const QStringList& konten)
{
    for (const QString& konto : konten) {
        const TresorStatus status = loeschen(konto);
        if (status != TresorStatus::ok && status != TresorStatus::nichtGefunden)
            return Bestaetigung::nichtErreichbar;
    }
    // Gone only when the store itself says so now: a read from memory says nothing about what the
    // store still holds.
    for (const QString& konto : konten) {
        const TresorStatus status = nachschauen(konto);
        if (status == TresorStatus::ok)
            return Bestaetigung::nichtUebernommen;
        if (status != TresorStatus::nichtGefunden)
            return Bestaetigung::nichtErreichbar;
    }
    return Bestaetigung::erledigt;
}

TresorStatus loeschen(const QString& konto)
{
    return tresor().loeschen(konto);
}

TresorStatus nachschauen(const QString& konto)
{
    return tresor().nachfragen(konto).status;
}

void migrieren()
{
    UserDefaults& s = Einstellung::speicher();
    const QString alt = Einstellung::apiKeyAlt.lesen(s);
    if (alt.isEmpty())
        return;
    // Only the store's own "none" lets the old text in: a locked keyring may hide a newer key.
    if (abfragen(cleanupKonto()).fehlt())
        speichern(alt, cleanupKonto());
    // Only a secret that really arrived lets the plain copy go; otherwise the next call retries.
    if (lesen(cleanupKonto()))
        Einstellung::apiKeyAlt.entfernen(s);
}

double chatgptAblauf(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return 0;
    const QByteArray bytes = text->toLatin1();
    double wert = 0;
    // from_chars: C locale, no leading white space, and we demand that nothing is left over.
    const auto [rest, fehler] = std::from_chars(bytes.constBegin(), bytes.constEnd(), wert);
    return fehler == std::errc() && rest == bytes.constEnd() ? wert : 0;
}

} // namespace Keychain
