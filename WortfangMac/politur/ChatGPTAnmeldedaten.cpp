#include "politur/ChatGPTAnmeldedaten.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/linux/SchluesselbundWache.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLocale>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

bool getrennt()
{
    return Einstellung::chatgptGetrennt.lesen();
}

// The four accounts' texts of a login, in the order they are written. The expiry as the shortest
// plain decimal text of the double, always with a fractional part.
QList<std::pair<QString, QString>> texte(const ChatGPTAuth::TokenAntwort& antwort, const QString& kontoId)
{
    QString ablauf = QString::number(antwort.ablauf, 'f', QLocale::FloatingPointShortest);
    if (!ablauf.contains(u'.'))
        ablauf += u".0"_s;
    return {{Keychain::chatgptZugangKonto(), antwort.accessToken},
            {Keychain::chatgptErneuerungKonto(), antwort.refreshToken},
            {Keychain::chatgptAblaufKonto(), ablauf},
            {Keychain::chatgptKontoIdKonto(), kontoId}};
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
    const Keychain::Abfrage a = abfragen(Keychain::chatgptErneuerungKonto());
    if (a.unbekannt())
        return Stand::unbekannt;
    return a.wert.value_or(QString()).isEmpty() ? Stand::getrennt : Stand::verbunden;
}

Keychain::Abfrage ChatGPTAnmeldedaten::abfragen(const QString& konto)
{
    if (getrennt())
        return {};
    if (const std::optional<Ausstehend> a = shared().ausstehend()) {
        for (const auto& [k, wert] : texte(a->antwort, a->kontoId)) {
            if (k == konto)
                return {TresorStatus::ok, wert};
        }
    }
    return Keychain::abfragen(konto);
}

QString ChatGPTAnmeldedaten::erneuerungsToken()
{
    return abfragen(Keychain::chatgptErneuerungKonto()).wert.value_or(QString());
}

bool ChatGPTAnmeldedaten::gilt(quint64 fassung) const
{
    return m_fassung == fassung && !getrennt();
}

std::optional<ChatGPTAnmeldedaten::Ausstehend> ChatGPTAnmeldedaten::ausstehend() const
{
    const QMutexLocker sperre(&m_ausstehendSperre);
    if (!m_ausstehend || m_ausstehend->fassung != m_fassung)
        return std::nullopt;
    return m_ausstehend;
}

QCoro::Task<bool> ChatGPTAnmeldedaten::anmelden(ChatGPTAuth::TokenAntwort antwort, QString kontoId)
{
    // Counted here, before the write waits for its turn: a removal that starts meanwhile sees it.
    const quint64 fassung = ++m_fassung;
    auto ablegen = sichern(Ausstehend{std::move(antwort), std::move(kontoId), fassung}, true);
    const bool gesichert = co_await ablegen;
    if (m_fassung != fassung)
        co_return false;
    // What a login that did not land may have left goes with the earlier disconnect's tokens.
    if (!gesichert && getrennt())
        m_getrenntSeit = fassung;
    if (gesichert)
        Einstellung::chatgptGetrennt.entfernen(Einstellung::speicher());
    co_return gesichert;
}

QCoro::Task<bool> ChatGPTAnmeldedaten::erneuert(ChatGPTAuth::TokenAntwort antwort, QString kontoId, quint64 seit)
{
    auto ablegen = sichern(Ausstehend{std::move(antwort), std::move(kontoId), seit}, false);
    co_await ablegen;
    co_return gilt(seit);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::sichern(std::optional<Ausstehend> neu, bool anmeldung)
{
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    QFuture<bool> ablage = imEigenenFaden([this, neu, anmeldung] { return ablegen(neu, anmeldung); });
    const bool gesichert = co_await ablage;
    // Held in memory now: stored when the keyring opens, or at the end.
    if (!anmeldung && ausstehend())
        wachen();
    co_return gesichert;
}

bool ChatGPTAnmeldedaten::ablegen(const std::optional<Ausstehend>& neu, bool anmeldung)
{
    const TresorAnlassBereich anlass(anmeldung ? TresorAnlass::nutzer : TresorAnlass::nebenbei);
    const QMutexLocker sperre(&m_sperre);
    // Without tokens of its own: the renewal kept in memory, read where no other write runs.
    const std::optional<Ausstehend> a = neu ? neu : ausstehend();
    if (!a)
        return true;
    // A login or disconnect came after this began; a renewal also stops at a disconnect mark.
    if (m_fassung != a->fassung || (!anmeldung && getrennt()))
        return !neu;
    const auto liste = texte(a->antwort, a->kontoId);
    bool gesichert = true;
    // A refused write ends it: the keyring asks its password once for a login.
    for (auto i = liste.cbegin(); gesichert && i != liste.cend(); ++i) {
        const TresorStatus status = Keychain::speichern(i->second, i->first);
        gesichert = status == TresorStatus::ok || status == TresorStatus::nichtGefunden;
    }
    const QByteArray erneuerung = a->antwort.refreshToken.trimmed().toUtf8();
    gesichert = gesichert && !erneuerung.isEmpty() &&
                Keychain::tresor().nachfragen(Keychain::chatgptErneuerungKonto()).daten == erneuerung;
    const QMutexLocker merken(&m_ausstehendSperre);
    if (gesichert)
        m_ausstehend.reset();
    else if (!anmeldung)
        m_ausstehend = a;
    return gesichert;
}

void ChatGPTAnmeldedaten::wachen()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || m_wache)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [this] { wachen(); }, Qt::QueuedConnection);
        return;
    }
    auto* wache = new SchluesselbundWache(app);
    m_wache = wache;
    QObject::connect(wache, &SchluesselbundWache::veraendert, wache, [this] { QCoro::Task<> t = nachholen(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, wache, [this] { beimBeenden(); });
}

QCoro::Task<> ChatGPTAnmeldedaten::nachholen()
{
    if (m_holtNach) {
        m_nochmal = true;
        co_return;
    }
    m_holtNach = true;
    bool erledigt = false;
    do {
        m_nochmal = false;
        QCoro::Task<bool> runde = aufraeumen();
        erledigt = co_await runde;
    } while (m_nochmal);
    m_holtNach = false;
    for (const auto& [kontext, aufruf] : std::as_const(m_beiNachgeholt)) {
        if (kontext)
            aufruf(erledigt);
    }
}

void ChatGPTAnmeldedaten::beiNachgeholt(QObject* kontext, std::function<void(bool)> aufruf)
{
    m_beiNachgeholt.append({kontext, std::move(aufruf)});
}

void ChatGPTAnmeldedaten::beimBeenden()
{
    if (!ausstehend())
        return;
    // Its own thread, waited for a bounded time: a keyring that does not answer must not hold the
    // end. The instance outlives the thread (it is never destroyed).
    auto fertig = std::make_shared<QSemaphore>();
    auto gesichert = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([this, fertig, gesichert] {
            *gesichert = ablegen(std::nullopt, false);
            fertig->release();
        }).detach();
    } catch (const std::system_error&) {
        return;
    }
    const bool beendet = fertig->tryAcquire(1, int(beendenFrist.count()));
    if (beendet && *gesichert) {
        DiagnoseLog::schreiben(u"ChatGPT-Auth: erneuerte Anmeldung beim Beenden gesichert"_s);
        return;
    }
    DiagnoseLog::schreiben(u"ChatGPT-Auth: erneuerte Anmeldung beim Beenden nicht gesichert — der Schlüsselbund "
                           u"nahm sie nicht; womöglich ist nach dem nächsten Start eine neue Anmeldung nötig"_s);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::trennen(TresorAnlass anlass)
{
    m_getrenntSeit = ++m_fassung;
    Einstellung::chatgptGetrennt.schreiben(Einstellung::speicher(), true);
    return entfernen(anlass);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::aufraeumen()
{
    if (getrennt())
        return entfernen(TresorAnlass::nebenbei);
    return sichern(std::nullopt, false);
}

QCoro::Task<bool> ChatGPTAnmeldedaten::entfernen(TresorAnlass anlass)
{
    const quint64 fassung = m_fassung;
    QFuture<bool> loeschen = imEigenenFaden([this, fassung, anlass] {
        const TresorAnlassBereich bereich(anlass);
        const QMutexLocker sperre(&m_sperre);
        // A login since the disconnect keeps its tokens, also one whose write is still under way.
        if (m_fassung != fassung || m_fassung != m_getrenntSeit)
            return false;
        return Keychain::loeschenBestaetigt(konten()) == Keychain::Bestaetigung::erledigt;
    });
    const bool weg = co_await loeschen;
    // Left in the keyring: removed as soon as it opens.
    if (!weg && getrennt())
        wachen();
    if (!weg || m_fassung != fassung || !getrennt())
        co_return !getrennt();
    Einstellung::chatgptGetrennt.entfernen(Einstellung::speicher());
    DiagnoseLog::schreiben(u"ChatGPT-Auth: Anmeldedaten entfernt"_s);
    co_return true;
}
