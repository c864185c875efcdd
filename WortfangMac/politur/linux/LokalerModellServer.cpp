/*
 * Talks to a language model server through the OpenAI-style HTTP interface: it keeps checking
 * /v1/models and sends chat requests. A check starts from the timer, from changed settings or
 * after a failed request, and its outcome is kept as one state that decides whether requests are
 * sent at all. Address, model and state are shared by coroutines that may still be waiting when
 * the settings change or the object goes. Each therefore looks at a QPointer before touching
 * members again, and checks also compare a generation number.
 */
#include "politur/linux/LokalerModellServer.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/HttpAufruf.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPointer>
#include <QScopeGuard>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The deadline is well below the interval, so one check is decided before the next tick is due.
constexpr auto pruefFrist = 5s;
constexpr auto pruefTakt = 30s;
constexpr qint64 antwortGrenze = 2 * 1024 * 1024;

QNetworkRequest jsonAnfrage(const QUrl& adresse)
{
    QNetworkRequest anfrage(adresse);
    anfrage.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    anfrage.setRawHeader("Accept"_ba, "application/json"_ba);
    return anfrage;
}

bool aufDiesemRechner(const QUrl& adresse)
{
    return adresse.host().compare(u"localhost"_s, Qt::CaseInsensitive) == 0 ||
           QHostAddress(adresse.host()).isLoopback();
}

QString standName(Sprachmodell::Verfuegbarkeit stand)
{
    return QString::fromLatin1(QMetaEnum::fromType<Sprachmodell::Verfuegbarkeit>().valueToKey(int(stand)));
}

} // namespace

LokalerModellServer::LokalerModellServer(Uhr& uhr, QObject* parent)
    : Sprachmodell(parent)
    , m_uhr(uhr)
    , m_takt(uhr.wecker())
{
    connect(m_takt.get(), &Wecker::abgelaufen, this, &LokalerModellServer::pruefen);
    connect(&Einstellung::speicher(), &UserDefaults::changed, this, [this](const QString& schluessel) {
        if (Einstellung::lokalesModellAdresse.ist(schluessel) || Einstellung::lokalesModellName.ist(schluessel))
            einstellungenLesen();
    });
    // The first reading also starts the first check if the address is usable, so the connections
    // above have to exist by then.
    einstellungenLesen();
}

LokalerModellServer::~LokalerModellServer()
{
    // Ends a check still under way; its coroutine finds the QPointer empty or the run aborted and
    // touches no member.
    m_pruefAbbruch.abbrechen();
}

QString LokalerModellServer::modellName() const
{
    // The name the server itself listed wins over the chosen one: for the choice "abc" this may be
    // "abc:latest" after a check. Before that, or if nothing matched, the choice is returned,
    // which may be empty.
    return m_modell.isEmpty() ? m_gewaehlt : m_modell;
}

std::optional<QUrl> LokalerModellServer::basisAus(const QString& einstellung)
{
    const QString text = einstellung.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QUrl basis(text, QUrl::StrictMode);
    QString pfad = basis.path();
    while (pfad.endsWith(u'/'))
        pfad.chop(1);
    if (pfad.endsWith(u"/v1"))
        pfad.chop(3);
    basis.setPath(pfad);
    basis.setQuery(QString());
    basis.setFragment(QString());
    if (!Basisadresse::zulaessig(basis))
        return std::nullopt;
    return basis;
}

void LokalerModellServer::einstellungenLesen()
{
    const QString adresse = Einstellungen::lokalesModellAdresse();
    const QString gewaehlt = Einstellungen::lokalesModellName();
    const std::optional<QUrl> basis = basisAus(adresse);
    // With address and choice unchanged, a running check and the known state are left alone.
    if (basis && *basis == m_basis && gewaehlt == m_gewaehlt && m_stand != Verfuegbarkeit::keineAdresse &&
        m_stand != Verfuegbarkeit::adresseUnzulaessig)
        return;

    // The new number makes an older check discard its answer. Such a check returns before it
    // clears m_prueftGerade, so the flag is reset here; otherwise pruefen() below would return at
    // once and the new address would go unchecked.
    ++m_generation;
    m_pruefAbbruch.abbrechen();
    m_prueftGerade = false;
    m_gewaehlt = gewaehlt;
    m_modell.clear();
    m_basis = basis.value_or(QUrl());
    if (!basis) {
        m_takt->anhalten();
        setzen(adresse.trimmed().isEmpty() ? Verfuegbarkeit::keineAdresse : Verfuegbarkeit::adresseUnzulaessig);
        // Whoever waits for a check learns there is nothing left to ask.
        Q_EMIT geprueft();
        return;
    }
    setzen(Verfuegbarkeit::ungeprueft);
    m_takt->starten(std::chrono::duration_cast<std::chrono::milliseconds>(pruefTakt), true);
    pruefen();
}

void LokalerModellServer::setzen(Verfuegbarkeit stand)
{
    // The signal goes out on a real change only, and after m_stand is set, so receivers read the
    // new state.
    if (stand == m_stand)
        return;
    m_stand = stand;
    DiagnoseLog::schreiben(u"LocalPolish: Sprachmodell-Server "_s + standName(stand));
    Q_EMIT verfuegbarkeitGeaendert();
}

void LokalerModellServer::pruefen()
{
    // One check at a time. A caller that comes in meanwhile gets the outcome of the running one
    // through geprueft.
    if (m_basis.isEmpty() || m_prueftGerade)
        return;
    m_prueftGerade = true;
    // A fresh token is needed because the previous one may already have been aborted, which would
    // end the new check immediately.
    m_pruefAbbruch = Abbruch();
    pruefung(m_pruefAbbruch, m_generation);
}

// Asks for the model list and turns the answer into a state. The cases are tested from specific to
// general, so their order matters: a refusal or timeout that fits no earlier branch ends up as
// nichtErreichbar. Token and generation are passed by value, because the members may change during
// the wait.
QCoro::Task<> LokalerModellServer::pruefung(Abbruch abbruch, quint64 generation)
{
    const QPointer<LokalerModellServer> selbst(this);
    QNetworkAccessManager* netz = &m_netz;
    const QNetworkRequest anfrage = jsonAnfrage(Basisadresse::mitPfad(m_basis, u"/v1/models"_s));
    using Ergebnis = tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler>;
    auto wettlauf = gegenFrist<Ergebnis>(
        m_uhr, std::chrono::duration_cast<std::chrono::milliseconds>(pruefFrist), abbruch, [netz, anfrage](Abbruch a) {
            return HttpAufruf::senden(*netz, "GET"_ba, anfrage, QByteArray(), a,
                                      {HttpAufruf::Geheimnis::nein, antwortGrenze, 10000});
        });
    const Wettlauf<Ergebnis> lauf = co_await wettlauf;
    // The pointer is tested first, since the comparison after it reads a member. A stale check
    // leaves m_prueftGerade alone, because the flag then belongs to its successor.
    if (!selbst || generation != selbst->m_generation || lauf.ausgang == Ausgang::abgebrochen)
        co_return;
    selbst->m_prueftGerade = false;
    // Told once the state below is set, on every way out.
    const auto gemeldet = qScopeGuard([selbst] {
        // Tested again because a receiver of verfuegbarkeitGeaendert may have deleted the object
        // in the meantime.
        if (selbst)
            Q_EMIT selbst->geprueft();
    });

    // Two layers are unpacked here: the race was won, so there is a value, and that value holds an
    // error instead of an answer.
    if (lauf.ausgang == Ausgang::gewonnen && !*lauf.wert &&
        (lauf.wert->error().art == HttpAufruf::Fehlerart::zuGross ||
         lauf.wert->error().art == HttpAufruf::Fehlerart::umleitung)) {
        // It answered, but not as a model server does: endlessly, or by sending us elsewhere.
        DiagnoseLog::schreiben(u"LocalPolish: /v1/models: "_s + lauf.wert->error().text);
        selbst->setzen(Verfuegbarkeit::keinOpenAIServer);
        co_return;
    }
    if (lauf.ausgang == Ausgang::fristAbgelaufen && aufDiesemRechner(selbst->m_basis)) {
        // On this machine a port where nothing listens refuses at once: a check that runs out of
        // time was taken by a server that is busy or hung, which starting is no advice for.
        selbst->setzen(Verfuegbarkeit::antwortetNicht);
        co_return;
    }
    if (lauf.ausgang != Ausgang::gewonnen || !*lauf.wert) {
        selbst->setzen(Verfuegbarkeit::nichtErreichbar);
        co_return;
    }
    const HttpAufruf::Antwort& antwort = **lauf.wert;
    if (antwort.status == 503) {
        selbst->setzen(Verfuegbarkeit::laedt);
        co_return;
    }
    if (antwort.status == 401 || antwort.status == 403) {
        DiagnoseLog::schreiben(u"LocalPolish: /v1/models HTTP %1 "_s.arg(antwort.status) + antwort.fuerLog());
        selbst->setzen(Verfuegbarkeit::schluesselVerlangt);
        co_return;
    }
    // The body is read for status 200 alone. No value means that it is not a model list; an empty
    // list is a proper answer from a server without a model and is handled separately below.
    const std::optional<QStringList> modelle = antwort.status == 200 ? modelleAus(antwort.koerper) : std::nullopt;
    if (!modelle) {
        DiagnoseLog::schreiben(u"LocalPolish: /v1/models HTTP %1 "_s.arg(antwort.status) + antwort.fuerLog());
        selbst->setzen(Verfuegbarkeit::keinOpenAIServer);
        co_return;
    }
    if (modelle->isEmpty()) {
        selbst->setzen(Verfuegbarkeit::keinModell);
        co_return;
    }
    // Without a choice in the settings the first model listed is taken.
    QString modell = modelle->first();
    if (!selbst->m_gewaehlt.isEmpty()) {
        const auto treffer = std::find_if(modelle->cbegin(), modelle->cend(),
                                          [&](const QString& id) { return passt(id, selbst->m_gewaehlt); });
        if (treffer == modelle->cend()) {
            // The old name must go, so that modellName() falls back to the choice instead of
            // naming a model from an earlier check.
            selbst->m_modell.clear();
            selbst->setzen(Verfuegbarkeit::modellUnbekannt);
            co_return;
        }
        modell = *treffer;
    }
    // The name is set before the state, because the state's signal wakes modellAbwarten, whose
    // caller then builds a request with modellName().
    selbst->m_modell = modell;
    selbst->setzen(Verfuegbarkeit::verfuegbar);
}

bool LokalerModellServer::passt(const QString& id, const QString& gewaehlt)
{
    // A choice without a tag also fits the ":latest" entry: "abc" matches "abc:latest" but not
    // "abc:7b".
    return id == gewaehlt || id == gewaehlt + u":latest"_s;
}

// Expects an object with an array under "data"; anything else gives no value. Entries without a
// text id are skipped, so the list can be empty although the array was not.
std::optional<QStringList> LokalerModellServer::modelleAus(const QByteArray& koerper)
{
    const QJsonDocument dokument = QJsonDocument::fromJson(koerper);
    if (!dokument.isObject() || !dokument.object().value(u"data"_s).isArray())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue& eintrag : dokument.object().value(u"data"_s).toArray()) {
        const QString id = eintrag.toObject().value(u"id"_s).toString();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

std::optional<Modellantwort> LokalerModellServer::inhaltAus(const QByteArray& koerper)
{
    // Broken JSON yields an empty document, hence no choices and no value; it needs no test of its
    // own.
    const QJsonDocument dokument = QJsonDocument::fromJson(koerper);
    const QJsonArray wahlen = dokument.object().value(u"choices"_s).toArray();
    if (wahlen.isEmpty())
        return std::nullopt;
    const QJsonObject wahl = wahlen.first().toObject();
    const QJsonValue inhalt = wahl.value(u"message"_s).toObject().value(u"content"_s);
    const QString ende = wahl.value(u"finish_reason"_s).toString();
    if (inhalt.isString())
        return Modellantwort{inhalt.toString(), ende};
    // A reasoning model that wrote nothing but its thoughts answers with a null content.
    if (inhalt.isNull())
        return Modellantwort{QString(), ende};
    // A missing content field ends here, because Qt reports it as undefined and not as null.
    return std::nullopt;
}

// Builds the chat request: instruction first, then the earlier rounds as pairs of user and
// assistant, the new prompt last. Optional settings that are unset are left out of the body, so
// the server's own defaults apply.
QByteArray LokalerModellServer::anfrageKoerper(const QString& modell, const LocalPolishService::Sitzung& sitzung,
                                               const QString& prompt, const LocalPolishService::Optionen& optionen)
{
    auto nachricht = [](const QString& rolle, const QString& inhalt) {
        return QJsonObject{{u"role"_s, rolle}, {u"content"_s, inhalt}};
    };
    QJsonArray nachrichten{nachricht(u"system"_s, sitzung.anweisung)};
    for (const LocalPolishService::Vorrunde& v : sitzung.vorrunden) {
        nachrichten.append(nachricht(u"user"_s, v.raw));
        nachrichten.append(nachricht(u"assistant"_s, v.clean));
    }
    nachrichten.append(nachricht(u"user"_s, prompt));

    QJsonObject koerper{{u"model"_s, modell},
                        {u"messages"_s, nachrichten},
                        {u"temperature"_s, optionen.temperatur},
                        {u"stream"_s, false}};
    if (optionen.topK)
        koerper.insert(u"top_k"_s, *optionen.topK);
    if (optionen.seed)
        koerper.insert(u"seed"_s, *optionen.seed);
    if (optionen.hoechstTokens)
        koerper.insert(u"max_tokens"_s, *optionen.hoechstTokens);
    return QJsonDocument(koerper).toJson(QJsonDocument::Compact);
}

// Waits until a check has reported, whatever its result. Abort, the end of the program or the
// destruction of this object also end the wait. No member is touched after it, since the object
// may be gone by then.
QCoro::Task<> LokalerModellServer::nachpruefen(Abbruch abbruch)
{
    if (m_basis.isEmpty())
        co_return;
    Zielsignal ziel;
    Zielsignal* z = &ziel;
    QObject::connect(this, &Sprachmodell::geprueft, z, [z] { z->melden(1); });
    // Queued: the waiting caller must not go on inside this object's destructor.
    QObject::connect(
        this, &QObject::destroyed, z, [z] { z->melden(0); }, Qt::QueuedConnection);
    const quint64 id = abbruch.beiAbbruch(z, [z] { z->melden(0); });
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(z, [z] { z->melden(0); });
    // A check under way was sent after the last answer, so its answer is news too.
    pruefen();
    // A token that was already aborted may have decided the matter during registration; waiting
    // for a signal that has already been sent would not end.
    if (!ziel.entschieden())
        co_await qCoro(z, &Zielsignal::fertig);
    abbruch.loesen(id);
    Feierabend::abbruch().loesen(endeId);
}

bool LokalerModellServer::modellNochOffen() const
{
    // True just before the first verdict and without a chosen name; with a name in the settings a
    // request can go out unchecked.
    return m_stand == Verfuegbarkeit::ungeprueft && modellName().isEmpty();
}

QCoro::Task<> LokalerModellServer::modellAbwarten(Abbruch abbruch)
{
    const QPointer<LokalerModellServer> selbst(this);
    // The conditions are looked at again after each wake-up, since a change of settings can put
    // the state back to ungeprueft.
    while (selbst && selbst->modellNochOffen() && !abbruch.abgebrochen() && !Feierabend::abbruch().abgebrochen()) {
        // Started at once after a start or a settings change; this only makes sure one runs.
        selbst->pruefen();
        Zielsignal ziel;
        Zielsignal* z = &ziel;
        QObject::connect(selbst, &Sprachmodell::verfuegbarkeitGeaendert, z, [z] { z->melden(1); });
        // Queued: the waiting request must not go on inside this object's destructor.
        QObject::connect(
            selbst, &QObject::destroyed, z, [z] { z->melden(0); }, Qt::QueuedConnection);
        const quint64 id = abbruch.beiAbbruch(z, [z] { z->melden(0); });
        const quint64 endeId = Feierabend::abbruch().beiAbbruch(z, [z] { z->melden(0); });
        co_await qCoro(z, &Zielsignal::fertig);
        abbruch.loesen(id);
        Feierabend::abbruch().loesen(endeId);
    }
}

QCoro::Task<Sprachmodell::Antwort> LokalerModellServer::antworten(LocalPolishService::Sitzung sitzung, QString prompt,
                                                                  LocalPolishService::Optionen optionen,
                                                                  Abbruch abbruch)
{
    const QPointer<LokalerModellServer> selbst(this);
    // Without a model name a server that needs one refuses the request: wait for the check that
    // names it (bounded by its own limit and the caller's token).
    if (modellNochOffen()) {
        auto warten = modellAbwarten(abbruch);
        co_await warten;
        if (!selbst || abbruch.abgebrochen())
            co_return tl::unexpected(Fehler{Fehler::Art::abgebrochen, 0, QString()});
    }
    // An unchecked server is tried as well: the name is known at this point, and the request
    // itself will show whether the server answers.
    if (m_stand != Verfuegbarkeit::verfuegbar && m_stand != Verfuegbarkeit::ungeprueft)
        co_return tl::unexpected(
            Fehler{Fehler::Art::nichtVerfuegbar, 0, u"Sprachmodell-Server "_s + standName(m_stand)});
    const QNetworkRequest anfrage = jsonAnfrage(Basisadresse::mitPfad(m_basis, u"/v1/chat/completions"_s));
    const QByteArray koerper = anfrageKoerper(modellName(), sitzung, prompt, optionen);
    auto t = HttpAufruf::senden(m_netz, "POST"_ba, anfrage, koerper, abbruch,
                                {HttpAufruf::Geheimnis::nein, antwortGrenze, 60000});
    const tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler> ergebnis = co_await t;
    // From here on nachFehler would use members, so a request that outlived the object ends as
    // aborted.
    if (!selbst)
        co_return tl::unexpected(Fehler{Fehler::Art::abgebrochen, 0, QString()});

    Fehler fehler;
    if (!ergebnis) {
        switch (ergebnis.error().art) {
        case HttpAufruf::Fehlerart::abgebrochen:
            // An abort by the caller says nothing about the server, so it skips nachFehler and the
            // check that would follow.
            co_return tl::unexpected(Fehler{Fehler::Art::abgebrochen, 0, ergebnis.error().text});
        case HttpAufruf::Fehlerart::zuGross:
            fehler = Fehler{Fehler::Art::zuGross, 0, ergebnis.error().text};
            break;
        case HttpAufruf::Fehlerart::netz:
            fehler = Fehler{ergebnis.error().keineVerbindung ? Fehler::Art::keineVerbindung : Fehler::Art::netz, 0,
                            ergebnis.error().text};
            break;
        case HttpAufruf::Fehlerart::umleitung:
            fehler = Fehler{Fehler::Art::umleitung, 0, ergebnis.error().text};
            break;
        }
        selbst->nachFehler(fehler, QByteArray());
        co_return tl::unexpected(fehler);
    }
    if (ergebnis->status != 200) {
        fehler =
            Fehler{Fehler::Art::status, ergebnis->status, u"HTTP %1 "_s.arg(ergebnis->status) + ergebnis->fuerLog()};
        selbst->nachFehler(fehler, ergebnis->koerper);
        co_return tl::unexpected(fehler);
    }
    const std::optional<Modellantwort> inhalt = inhaltAus(ergebnis->koerper);
    if (!inhalt) {
        fehler = Fehler{Fehler::Art::antwort, 200, u"keine Chat-Antwort: "_s + ergebnis->fuerLog()};
        selbst->nachFehler(fehler, ergebnis->koerper);
        co_return tl::unexpected(fehler);
    }
    co_return *inhalt;
}

void LokalerModellServer::nachFehler(const Fehler& fehler, const QByteArray& koerper)
{
    // Only what speaks for the whole server changes the state at once: nothing listening at the
    // address, or the server's own word about itself. One answer that broke off, came malformed or
    // too long says nothing about the next one; the check below decides, and until it has, the
    // following segments still ask the model.
    switch (fehler.art) {
    case Fehler::Art::keineVerbindung:
        setzen(Verfuegbarkeit::nichtErreichbar);
        break;
    case Fehler::Art::status:
        // A 404 has two meanings, told apart by the body: if it mentions "model", the server knows
        // the path but not the model; otherwise the chat path itself is taken to be missing.
        if (fehler.status == 503)
            setzen(Verfuegbarkeit::laedt);
        else if (fehler.status == 404 && koerper.contains("model"))
            setzen(Verfuegbarkeit::modellUnbekannt);
        else if (fehler.status == 404)
            setzen(Verfuegbarkeit::keinOpenAIServer);
        break;
    case Fehler::Art::netz:
    case Fehler::Art::antwort:
    case Fehler::Art::nichtVerfuegbar:
    case Fehler::Art::abgebrochen:
    case Fehler::Art::zuGross:
    case Fehler::Art::umleitung:
        break;
    }
    // The check tells whether the server is back, or what it lacks.
    pruefen();
}

void LokalerModellServer::vorwaermen(const LocalPolishService::Sitzung& sitzung)
{
    if (m_stand != Verfuegbarkeit::verfuegbar && m_stand != Verfuegbarkeit::ungeprueft)
        return;
    // Eager and dropped: it ends by itself within its transfer limit; nobody reads the answer.
    vorwaermenLassen(sitzung);
}

// Sends the session's instruction and earlier rounds as a real request would, but asks for a
// single token. The session is taken by value, because the caller's reference may end while this
// is still waiting.
QCoro::Task<> LokalerModellServer::vorwaermenLassen(LocalPolishService::Sitzung sitzung)
{
    const QPointer<LokalerModellServer> selbst(this);
    if (modellNochOffen()) {
        auto warten = modellAbwarten(Abbruch::nie());
        co_await warten;
        // After the wait, unlike in vorwaermen, an unchecked state is not enough: the check has to
        // have found a model.
        if (!selbst || selbst->m_stand != Verfuegbarkeit::verfuegbar)
            co_return;
    }
    LocalPolishService::Optionen optionen;
    optionen.hoechstTokens = 1;
    const QNetworkRequest anfrage = jsonAnfrage(Basisadresse::mitPfad(m_basis, u"/v1/chat/completions"_s));
    const QByteArray koerper = anfrageKoerper(modellName(), sitzung, u"…"_s, optionen);
    auto t = HttpAufruf::senden(m_netz, "POST"_ba, anfrage, koerper, Abbruch::nie(),
                                {HttpAufruf::Geheimnis::nein, antwortGrenze, 30000});
    co_await t;
}

#include "moc_LokalerModellServer.cpp"
