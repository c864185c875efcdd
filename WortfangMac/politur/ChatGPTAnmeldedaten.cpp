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

QCoro::Task<bool> ChatGPTAnmeldedaten::sichern(ChatGPTAuth::TokenAntwort antwort, QString kontoId, Anlass anlass)
{
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    QFuture<bool> ablegen = imEigenenFaden([this, antwort, kontoId, anlass] {
        const QMutexLocker sperre(&m_sperre);
        if (anlass == Anlass::erneuerung && getrennt())
            return false;
        if (anlass == Anlass::anmeldung)
            ++m_anmeldungen;
        Keychain::speichern(antwort.accessToken, Keychain::chatgptZugangKonto());
        Keychain::speichern(antwort.refreshToken, Keychain::chatgptErneuerungKonto());
        Keychain::speichern(ablaufText(antwort.ablauf), Keychain::chatgptAblaufKonto());
        Keychain::speichern(kontoId, Keychain::chatgptKontoIdKonto());
        const GeheimTresor::Gelesen zurueck = Keychain::tresor().nachfragen(Keychain::chatgptErneuerungKonto());
        return zurueck.status == TresorStatus::ok && !antwort.refreshToken.trimmed().isEmpty() &&
               zurueck.daten == antwort.refreshToken.trimmed().toUtf8();
    });
    const bool gesichert = co_await ablegen;
    if (gesichert && anlass == Anlass::anmeldung)
        Einstellung::chatgptGetrennt.entfernen(Einstellung::speicher());
    co_return gesichert;
}

QCoro::Task<bool> ChatGPTAnmeldedaten::trennen()
{
    Einstellung::chatgptGetrennt.schreiben(Einstellung::speicher(), true);
    QCoro::Task<bool> entfernen = aufraeumen();
    co_return co_await entfernen;
}

QCoro::Task<bool> ChatGPTAnmeldedaten::aufraeumen()
{
    if (!getrennt())
        co_return true;
    const quint64 stand = m_anmeldungen;
    QFuture<bool> entfernen = imEigenenFaden([this, stand] {
        const QMutexLocker sperre(&m_sperre);
        // A login stored meanwhile keeps its tokens.
        if (m_anmeldungen != stand)
            return false;
        return Keychain::loeschenBestaetigt(konten()) == Keychain::Bestaetigung::erledigt;
    });
    const bool weg = co_await entfernen;
    if (!weg || m_anmeldungen != stand || !getrennt())
        co_return !getrennt();
    Einstellung::chatgptGetrennt.entfernen(Einstellung::speicher());
    DiagnoseLog::schreiben(u"ChatGPT-Auth: Anmeldedaten entfernt"_s);
    co_return true;
}
