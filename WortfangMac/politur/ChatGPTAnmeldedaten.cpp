#include "politur/ChatGPTAnmeldedaten.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"

#include <QCoroFuture>
#include <QLocale>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace {

// The expiry as the shortest plain decimal text of the double, always with a fractional part.
QString ablaufText(double ablauf)
{
    QString text = QString::number(ablauf, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

bool getrennt()
{
    return Einstellung::chatgptGetrennt.lesen();
}

} // namespace

ChatGPTAnmeldedaten& ChatGPTAnmeldedaten::shared()
{
    // Never destroyed: a removal still running on its thread when the program ends uses it.
    static auto* instanz = new ChatGPTAnmeldedaten();
    return *instanz;
}

QStringList ChatGPTAnmeldedaten::konten()
{
    return {Keychain::chatgptZugangKonto(), Keychain::chatgptErneuerungKonto(), Keychain::chatgptAblaufKonto(),
            Keychain::chatgptKontoIdKonto()};
}

ChatGPTAnmeldedaten::Stand ChatGPTAnmeldedaten::stand()
{
    if (getrennt())
        return Stand::getrennt;
    const Keychain::Abfrage a = Keychain::abfragen(Keychain::chatgptErneuerungKonto());
    if (a.unbekannt())
        return Stand::unbekannt;
    return a.wert.value_or(QString()).isEmpty() ? Stand::getrennt : Stand::verbunden;
}

QString ChatGPTAnmeldedaten::erneuerungsToken()
{
    if (getrennt())
        return QString();
    return Keychain::lesen(Keychain::chatgptErneuerungKonto()).value_or(QString());
}

bool ChatGPTAnmeldedaten::gilt(quint64 fassung) const
{
    return m_fassung == fassung && !getrennt();
}

QCoro::Task<bool> ChatGPTAnmeldedaten::anmelden(ChatGPTAuth::TokenAntwort antwort, QString kontoId)
{
    // Counted here, before the write waits for its turn: a removal that starts meanwhile sees it.
    const quint64 fassung = ++m_fassung;
    auto ablegen = sichern(std::move(antwort), std::move(kontoId), fassung, true);
    const bool gesichert = co_await ablegen;
    if (m_fassung != fassung)
        co_return false;
    if (!gesichert) {
        // What a login that did not land may have left goes with the earlier disconnect's tokens.
        if (getrennt())
            m_getrenntSeit = fassung;
        co_return false;
    }
    Einstellung::chatgptGetrennt.entfernen(Einstellung::speicher());
    co_return true;
}

QCoro::Task<bool> ChatGPTAnmeldedaten::erneuert(ChatGPTAuth::TokenAntwort antwort, QString kontoId, quint64 seit)
{
    if (!gilt(seit))
        co_return false;
    auto ablegen = sichern(std::move(antwort), std::move(kontoId), seit, false);
    const bool gesichert = co_await ablegen;
    co_return gesichert&& gilt(seit);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::sichern(ChatGPTAuth::TokenAntwort antwort, QString kontoId, quint64 fassung,
                                               bool anmeldung)
{
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    QFuture<bool> ablegen = imEigenenFaden([this, antwort, kontoId, fassung, anmeldung] {
        const TresorAnlassBereich anlass(anmeldung ? TresorAnlass::nutzer : TresorAnlass::nebenbei);
        const QMutexLocker sperre(&m_sperre);
        // A login or disconnect came after this began; a renewal also stops at a disconnect mark.
        if (m_fassung != fassung || (!anmeldung && getrennt()))
            return false;
        Keychain::speichern(antwort.accessToken, Keychain::chatgptZugangKonto());
        Keychain::speichern(antwort.refreshToken, Keychain::chatgptErneuerungKonto());
        Keychain::speichern(ablaufText(antwort.ablauf), Keychain::chatgptAblaufKonto());
        Keychain::speichern(kontoId, Keychain::chatgptKontoIdKonto());
        const GeheimTresor::Gelesen zurueck = Keychain::tresor().nachfragen(Keychain::chatgptErneuerungKonto());
        return zurueck.status == TresorStatus::ok && !antwort.refreshToken.trimmed().isEmpty() &&
               zurueck.daten == antwort.refreshToken.trimmed().toUtf8();
    });
    co_return co_await ablegen;
}

QCoro::Task<bool> ChatGPTAnmeldedaten::trennen()
{
    m_getrenntSeit = ++m_fassung;
    Einstellung::chatgptGetrennt.schreiben(Einstellung::speicher(), true);
    return entfernen(true);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::aufraeumen()
{
    return entfernen(false);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::entfernen(bool aufWunsch)
{
    if (!getrennt())
        co_return true;
    const quint64 fassung = m_fassung;
    QFuture<bool> loeschen = imEigenenFaden([this, fassung, aufWunsch] {
        const TresorAnlassBereich anlass(aufWunsch ? TresorAnlass::nutzer : TresorAnlass::nebenbei);
        const QMutexLocker sperre(&m_sperre);
        // A login since the disconnect keeps its tokens, also one whose write is still under way.
        if (m_fassung != fassung || m_fassung != m_getrenntSeit)
            return false;
        return Keychain::loeschenBestaetigt(konten()) == Keychain::Bestaetigung::erledigt;
    });
    const bool weg = co_await loeschen;
    if (!weg || m_fassung != fassung || !getrennt())
        co_return !getrennt();
    Einstellung::chatgptGetrennt.entfernen(Einstellung::speicher());
    DiagnoseLog::schreiben(u"ChatGPT-Auth: Anmeldedaten entfernt"_s);
    co_return true;
}
