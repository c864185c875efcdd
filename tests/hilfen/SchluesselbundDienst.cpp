/*
 * Plays a keyring that speaks the Secret Service protocol on a test's bus, with a login collection
 * that can be locked and a second one that cannot. A call enters at handleMessage, which notes it
 * and may hold it back; artVon turns its path into a kind and a number, and behandeln passes both
 * to the function for that kind, which replies through antworten or fehler. Entries, sessions and
 * prompts draw their numbers from one counter, and the number ends their object path. Changes that
 * need consent wait as a stored action in a prompt until aufforderungBeenden runs it. betreten has
 * to succeed before anything can be sent.
 */
#include "SchluesselbundDienst.h"

#include "SchluesselbundProtokoll.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

using namespace SchluesselbundProtokoll;

namespace {

const QString busName = QStringLiteral("org.freedesktop.secrets");
const QString dienstPfad = QStringLiteral("/org/freedesktop/secrets");
// libsecret addresses the default collection through this path, not through ReadAlias.
const QString aliasPfad = QStringLiteral("/org/freedesktop/secrets/aliases/default");
// The number follows these two prefixes directly: session 12 lies at .../session/s12, and artVon
// reads the 12 back from the path.
const QString sitzungPfade = QStringLiteral("/org/freedesktop/secrets/session/s");
const QString aufforderungPfade = QStringLiteral("/org/freedesktop/secrets/prompt/p");
// The protocol's way to say "no object", for example that a call needs no prompt.
const QString keinPfad = QStringLiteral("/");

// Collection 0 is the login collection, to which the lock applies; any other number gives the
// second one.
QString sammlungPfad(int sammlung)
{
    return QStringLiteral("/org/freedesktop/secrets/collection/") +
           (sammlung == 0 ? QStringLiteral("login") : QStringLiteral("zweite"));
}

QVariant objektpfad(const QString& text)
{
    return QVariant::fromValue(QDBusObjectPath(text));
}

// An empty list still goes out as an array of object paths, so `pfade({})` is a typed, empty
// answer.
QVariant pfade(const QList<QDBusObjectPath>& liste)
{
    return QVariant::fromValue(liste);
}

qulonglong jetzt()
{
    return qulonglong(QDateTime::currentSecsSinceEpoch());
}

} // namespace

SchluesselbundDienst::SchluesselbundDienst()
    : m_erstellt(jetzt())
{
    // Qt can neither send these types nor read them from a message before they are registered.
    qDBusRegisterMetaType<Merkmale>();
    qDBusRegisterMetaType<Geheimnis>();
    qDBusRegisterMetaType<Geheimnisse>();
}

bool SchluesselbundDienst::betreten(const QString& busAdresse)
{
    // connectToBus hands back an existing connection when the name is in use, so a fresh UUID
    // gives this fake a connection of its own.
    m_verbindungsname = QStringLiteral("fakeschluesselbund-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection bus = QDBusConnection::connectToBus(busAdresse, m_verbindungsname);
    if (!bus.isConnected() || !bus.registerVirtualObject(dienstPfad, this, QDBusConnection::SubPath))
        return false;
    // An earlier fake that just left may still hold the name until the daemon has seen it go.
    QDBusConnectionInterface* daemon = bus.interface();
    // Queueing lets the name pass to this connection as soon as the earlier owner is gone. The
    // object is registered before this, so whoever sees the name owned also finds the object.
    daemon->registerService(busName, QDBusConnectionInterface::QueueService,
                            QDBusConnectionInterface::DontAllowReplacement);
    const QDeadlineTimer frist(10000);
    // Being queued is not yet owning the name. The owner is asked for every 10 ms, for up to 10 s,
    // until it is this connection; the calls block, so no event loop is needed.
    while (daemon->serviceOwner(busName).value() != bus.baseService()) {
        if (frist.hasExpired())
            return false;
        QThread::msleep(10);
    }
    // Set last: handleMessage and the sending functions take an empty m_bus to mean that the
    // service is not on the bus.
    m_bus = bus;
    return true;
}

void SchluesselbundDienst::verlassen()
{
    // Set before the connection goes, so that a call still being delivered gets no answer.
    m_fort = true;
    if (!m_bus)
        return;
    // The socket closes once the last handle of the connection is gone; calls never answered then
    // end with the daemon's NoReply.
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_verbindungsname);
}

// Behaviours come in two groups. `stumm` and `verschwindet` are outages: they are kept in
// m_ausfall and leave the lock and the prompt behaviour as they are. The others end an outage,
// decide how prompts go, and lock the login collection unless the behaviour is `normal`.
// `nurMethode` limits an outage to one method; empty means all of them.
void SchluesselbundDienst::setVerhalten(Verhalten verhalten, const QString& nurMethode)
{
    m_nurMethode = nurMethode;
    if (verhalten == Verhalten::stumm || verhalten == Verhalten::verschwindet) {
        m_ausfall = verhalten;
        return;
    }
    m_ausfall.reset();
    m_verhalten = verhalten;
    if (verhalten != Verhalten::normal)
        setGesperrt(true);
    // What was held is answered now, late, as this behaviour answers it.
    const QList<QDBusMessage> gehalten = std::exchange(m_gehalten, {});
    // The path is resolved again because objects may have come or gone while the call was held.
    // Going to behandeln instead of handleMessage keeps the call from being noted in m_aufrufe
    // twice.
    for (const QDBusMessage& m : gehalten) {
        int nummer = 0;
        const Art art = artVon(m.path(), &nummer);
        behandeln(m, art, nummer);
    }
}

// Dismisses the prompts that are on show. One that was handed out but not yet started with Prompt
// stays open and can still be answered later.
void SchluesselbundDienst::promptsAbweisen()
{
    for (auto it = m_aufforderungen.cbegin(); it != m_aufforderungen.cend(); ++it)
        if (it->gezeigt && !it->beendet)
            aufforderungBeenden(it.key(), true);
    // The unlock window a search raised was closed: the search finds nothing.
    for (const QDBusMessage& m : std::exchange(m_suchfenster, {}))
        antworten(m, {pfade({}), pfade({})});
}

void SchluesselbundDienst::zustimmen()
{
    // Unlocking comes first: clients hear of the open collection before a prompt completes, and
    // the searches repeated below already see its entries as the new state has them.
    setGesperrt(false);
    for (auto it = m_aufforderungen.cbegin(); it != m_aufforderungen.cend(); ++it)
        if (it->gezeigt && !it->beendet)
            aufforderungBeenden(it.key(), false);
    // The waiting calls are searches on the service object, so they run again as such. If there is
    // still no login collection, behandeln may queue them once more; the list was emptied
    // beforehand, so this loop ends all the same.
    for (const QDBusMessage& m : std::exchange(m_suchfenster, {}))
        behandeln(m, Art::dienst, 0);
}

// Setting the present state again sends no signal. The new state is stored before the signals
// because eigenschaftGeaendert reads the value it announces from eigenschaften.
void SchluesselbundDienst::setGesperrt(bool gesperrt)
{
    if (m_gesperrt == gesperrt)
        return;
    m_gesperrt = gesperrt;
    eigenschaftGeaendert(Art::sammlung, 0, QStringLiteral("Locked"));
    for (auto it = m_eintraege.cbegin(); it != m_eintraege.cend(); ++it)
        if (it->sammlung == 0)
            eigenschaftGeaendert(Art::eintrag, it.key(), QStringLiteral("Locked"));
}

// Puts an entry in from the test's side, past lock, session and prompt. The account attribute
// becomes the label, and an entry that already carries all these attributes is overwritten.
void SchluesselbundDienst::setzen(const Merkmale& merkmale, const QByteArray& daten)
{
    eintragen(merkmale, merkmale.value(QStringLiteral("account")), daten, QStringLiteral("text/plain"), true);
}

// Looks into both collections whether locked or not. When several entries match, the first in the
// container's order counts; an empty set of attributes matches every entry.
std::optional<QByteArray> SchluesselbundDienst::wert(const Merkmale& merkmale) const
{
    const QList<int> gefunden = finden(merkmale);
    if (gefunden.isEmpty())
        return std::nullopt;
    return m_eintraege.value(gefunden.first()).geheimnis;
}

// Returning true tells Qt that the call is taken care of, so Qt sends no error of its own. True
// without a reply therefore leaves the caller waiting, which is how the outages are played.
bool SchluesselbundDienst::handleMessage(const QDBusMessage& nachricht, const QDBusConnection&)
{
    if (nachricht.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Noted before any outage is considered, so a test also sees the calls that got no answer.
    m_aufrufe.append(nachricht.member());
    const bool betroffen = m_nurMethode.isEmpty() || m_nurMethode == nachricht.member();
    // A call held here is never answered.
    if (m_fort || !m_bus)
        return true;
    if (m_ausfall == Verhalten::stumm && betroffen) {
        // Kept until setVerhalten is given a behaviour that is no outage; that answers them.
        m_gehalten.append(nachricht);
        return true;
    }
    if (m_ausfall == Verhalten::verschwindet && betroffen) {
        // Leaving is queued so that the connection is not taken down while it is delivering this
        // message. m_fort already keeps calls that arrive in between from being answered.
        m_fort = true;
        QMetaObject::invokeMethod(this, &SchluesselbundDienst::verlassen, Qt::QueuedConnection);
        return true;
    }
    int nummer = 0;
    const Art art = artVon(nachricht.path(), &nummer);
    behandeln(nachricht, art, nummer);
    return true;
}

// Resolves a path against the objects that exist now. With entry 7 in the login collection,
// .../collection/login/7 gives `eintrag` and 7, while .../collection/zweite/7 is `unbekannt`, as
// the collection must match too. The alias path stands for the default collection itself, not for
// entries below it. `nummer` is also written on the way to `unbekannt` and means nothing then.
SchluesselbundDienst::Art SchluesselbundDienst::artVon(const QString& pfad, int* nummer) const
{
    const auto nummerNach = [&](const QString& anfang) {
        if (!pfad.startsWith(anfang))
            return false;
        // The whole rest after the prefix must be a number: "12" is taken, "12/x" is refused and
        // leaves 0 in `nummer`.
        bool zahl = false;
        *nummer = QStringView(pfad).mid(anfang.size()).toInt(&zahl);
        return zahl;
    };
    if (pfad == dienstPfad)
        return Art::dienst;
    for (int sammlung : {0, 1}) {
        *nummer = sammlung;
        if (sammlungDa(sammlung) && (pfad == sammlungPfad(sammlung) || (pfad == aliasPfad && standard() == sammlung)))
            return Art::sammlung;
        if (nummerNach(sammlungPfad(sammlung) + u'/') && m_eintraege.contains(*nummer) &&
            m_eintraege.value(*nummer).sammlung == sammlung)
            return Art::eintrag;
    }
    if (nummerNach(sitzungPfade) && m_sitzungen.contains(*nummer))
        return Art::sitzung;
    if (nummerNach(aufforderungPfade) && m_aufforderungen.contains(*nummer))
        return Art::aufforderung;
    return Art::unbekannt;
}

// The order matters. Introspection comes before the check for unknown objects, since paths in
// between, such as .../secrets/collection, are no objects but have child nodes to list. Properties
// come before the switch because all kinds share one function for them.
void SchluesselbundDienst::behandeln(const QDBusMessage& m, Art art, int nummer)
{
    if (m.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
        return selbstbeschreibung(m);
    // As GNOME Keyring without a default collection answers for its alias.
    if (art == Art::unbekannt && m.path() == aliasPfad)
        return fehler(m, QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"), QStringLiteral("No such alias"));
    if (art == Art::unbekannt)
        return fehler(m, unbekanntFehler, QStringLiteral("No such object ") + m.path());
    if (m.interface() == eigenschaftenSchnittstelle)
        return eigenschaftenAufruf(m, art, nummer);
    switch (art) {
    case Art::dienst:
        return dienstAufruf(m);
    case Art::sammlung:
        return sammlungAufruf(m, nummer);
    case Art::eintrag:
        return eintragAufruf(m, nummer);
    case Art::aufforderung:
        return aufforderungAufruf(m, nummer);
    case Art::sitzung:
        if (m.member() == QLatin1String("Close")) {
            // From here on artVon no longer knows the session, so asking for a secret with it ends
            // in the no-session error.
            m_sitzungen.remove(nummer);
            return antworten(m);
        }
        break;
    case Art::unbekannt:
        break;
    }
    fehler(m, methodeFehler, QStringLiteral("No such method ") + m.member());
}

void SchluesselbundDienst::dienstAufruf(const QDBusMessage& m)
{
    const QString methode = m.member();
    // Arguments are read with value(), which gives an invalid QVariant for a missing one; a call
    // with too few arguments is then treated as having empty ones.
    const QVariantList a = m.arguments();
    if (methode == QLatin1String("OpenSession")) {
        // Only plain sessions: libsecret then falls back from the encrypted one.
        if (a.value(0).toString() != QLatin1String("plain"))
            return fehler(m, QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                          QStringLiteral("Algorithm not supported"));
        const int nummer = m_naechste++;
        m_sitzungen.insert(nummer);
        return antworten(
            m, {QVariant::fromValue(QDBusVariant(QString())), objektpfad(sitzungPfade + QString::number(nummer))});
    }
    if (methode == QLatin1String("SearchItems")) {
        // As KeePassXC does while no database is open: its unlock window comes up, and the search
        // waits for it.
        if (m_sucheFragt && !(sammlungDa(0) && !m_gesperrt) && !m_zweite) {
            // No D-Bus method, but a mark among the noted calls by which a test can tell that the
            // window came up.
            m_aufrufe.append(QStringLiteral("Suchfenster"));
            m_suchfenster.append(m);
            return;
        }
        QList<QDBusObjectPath> offen;
        QList<QDBusObjectPath> gesperrt;
        // Entries of the second collection count as open whatever the lock says. Entries of a
        // collection for which verborgen() holds appear in neither list.
        for (const int nummer : finden(qdbus_cast<Merkmale>(a.value(0)))) {
            const int sammlung = m_eintraege.value(nummer).sammlung;
            if (!verborgen(sammlung))
                (sammlung == 0 && eintraegeGesperrt() ? gesperrt : offen).append(QDBusObjectPath(eintragPfad(nummer)));
        }
        return antworten(m, {pfade(offen), pfade(gesperrt)});
    }
    if (methode == QLatin1String("Unlock")) {
        // One locked object is enough to send the whole list to a prompt. With entry 7 locked and
        // entry 9 open, the reply names none as unlocked, and the prompt's Completed signal later
        // lists both.
        const QList<QDBusObjectPath> objekte = bekannte(qdbus_cast<QList<QDBusObjectPath>>(a.value(0)));
        if (!std::any_of(objekte.cbegin(), objekte.cend(), [this](const auto& o) { return inGesperrter(o); }))
            return antworten(m, {pfade(objekte), objektpfad(keinPfad)});
        return antworten(m, {pfade({}), objektpfad(aufforderungPfade + QString::number(aufforderung(objekte)))});
    }
    if (methode == QLatin1String("Lock")) {
        // Locks the login collection whichever objects are named, as it is the only one with a
        // lock.
        setGesperrt(true);
        return antworten(m, {pfade(bekannte(qdbus_cast<QList<QDBusObjectPath>>(a.value(0)))), objektpfad(keinPfad)});
    }
    if (methode == QLatin1String("GetSecrets")) {
        const QDBusObjectPath sitzung = qdbus_cast<QDBusObjectPath>(a.value(1));
        int nummer = 0;
        if (artVon(sitzung.path(), &nummer) != Art::sitzung)
            return fehler(m, keineSitzungFehler, QStringLiteral("The session does not exist"));
        // Locked items are left out.
        Geheimnisse geheimnisse;
        // artVon overwrites `nummer` for each path, so the entry read below belongs to the path at
        // hand. An entry that may not be given out is missing from the answer, where GetSecret
        // replies with an error.
        for (const QDBusObjectPath& pfad : bekannte(qdbus_cast<QList<QDBusObjectPath>>(a.value(0))))
            if (artVon(pfad.path(), &nummer) == Art::eintrag && !inGesperrter(pfad) && m_gibtHeraus) {
                const Eintrag& e = m_eintraege[nummer];
                geheimnisse.insert(pfad, {sitzung, {}, e.geheimnis, e.inhaltstyp});
            }
        return antworten(m, {QVariant::fromValue(geheimnisse)});
    }
    if (methode == QLatin1String("ReadAlias")) {
        const QString alias = a.value(0).toString();
        // "default" follows standard(), "login" is collection 0, and any other alias becomes -1,
        // which is answered with "/" like a collection that is not there.
        const int sammlung = alias == QLatin1String("default") ? standard() : alias == QLatin1String("login") ? 0 : -1;
        return antworten(m, {objektpfad(sammlung >= 0 && sammlungDa(sammlung) ? sammlungPfad(sammlung) : keinPfad)});
    }
    // Accepted without effect: ReadAlias goes on answering from standard().
    if (methode == QLatin1String("SetAlias"))
        return antworten(m);
    if (methode == QLatin1String("CreateCollection")) {
        if (standard() >= 0) // there is only the one
            return antworten(m, {objektpfad(sammlungPfad(standard())), objektpfad(keinPfad)});
        // The keyring asks for the new one's password; it is open once made.
        const int nummer = aufforderung({}, [this] {
            m_ohneSammlung = false;
            m_gesperrt = false;
            signalSenden(dienstPfad, dienstSchnittstelle, QStringLiteral("CollectionCreated"),
                         {objektpfad(sammlungPfad(0))});
            return objektpfad(sammlungPfad(0));
        });
        return antworten(m, {objektpfad(keinPfad), objektpfad(aufforderungPfade + QString::number(nummer))});
    }
    fehler(m, methodeFehler, QStringLiteral("No such method ") + methode);
}

void SchluesselbundDienst::sammlungAufruf(const QDBusMessage& m, int sammlung)
{
    const QVariantList a = m.arguments();
    // Unlike the search on the service, this gives one list and does not separate locked entries
    // from open ones.
    if (m.member() == QLatin1String("SearchItems")) {
        QList<QDBusObjectPath> gefunden;
        for (const int nummer : finden(qdbus_cast<Merkmale>(a.value(0))))
            if (m_eintraege.value(nummer).sammlung == sammlung && !verborgen(sammlung))
                gefunden.append(QDBusObjectPath(eintragPfad(nummer)));
        return antworten(m, {pfade(gefunden)});
    }
    if (m.member() == QLatin1String("CreateItem")) {
        if (sammlung == 0 && m_gesperrt)
            return fehler(m, gesperrtFehler, QStringLiteral("Cannot create an item in a locked collection"));
        const QVariantMap angaben = qdbus_cast<QVariantMap>(a.value(0));
        const Geheimnis g = qdbus_cast<Geheimnis>(a.value(1));
        int sitzung = 0;
        if (artVon(g.sitzung.path(), &sitzung) != Art::sitzung)
            return fehler(m, keineSitzungFehler, QStringLiteral("The session does not exist"));
        // Captures copies, because with a prompt it may run long after this call has returned. The
        // third argument of the call says whether a matching entry is replaced.
        const auto anlegen = [=, this] {
            return objektpfad(
                eintragPfad(eintragen(qdbus_cast<Merkmale>(angaben.value(eintragSchnittstelle + u".Attributes")),
                                      angaben.value(eintragSchnittstelle + u".Label").toString(), g.wert, g.inhaltstyp,
                                      a.value(2).toBool(), sammlung)));
        };
        // Without a question the entry exists before the reply, which names it with "/" as the
        // prompt. With one, the reply has "/" as the item, and its path arrives in Completed.
        if (!m_fragtBeimAendern)
            return antworten(m, {anlegen(), objektpfad(keinPfad)});
        const int nummer = aufforderung({}, anlegen);
        return antworten(m, {objektpfad(keinPfad), objektpfad(aufforderungPfade + QString::number(nummer))});
    }
    if (m.member() == QLatin1String("Delete"))
        return fehler(m, QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                      QStringLiteral("This keyring keeps its collection"));
    fehler(m, methodeFehler, QStringLiteral("No such method ") + m.member());
}

void SchluesselbundDienst::eintragAufruf(const QDBusMessage& m, int nummer)
{
    // A locked entry refuses every call on its own interface, SetSecret and Delete included.
    if (inGesperrter(QDBusObjectPath(m.path())))
        return fehler(m, gesperrtFehler, QStringLiteral("The item is locked"));
    // With m_gibtHeraus off, reading the secret fails as if the entry were locked, while writing
    // and deleting still work.
    if (!m_gibtHeraus && m.member() == QLatin1String("GetSecret"))
        return fehler(m, gesperrtFehler, QStringLiteral("The item is locked"));
    Eintrag& e = m_eintraege[nummer];
    if (m.member() == QLatin1String("GetSecret")) {
        const QDBusObjectPath sitzung = qdbus_cast<QDBusObjectPath>(m.arguments().value(0));
        int s = 0;
        if (artVon(sitzung.path(), &s) != Art::sitzung)
            return fehler(m, keineSitzungFehler, QStringLiteral("The session does not exist"));
        return antworten(m, {QVariant::fromValue(Geheimnis{sitzung, {}, e.geheimnis, e.inhaltstyp})});
    }
    if (m.member() == QLatin1String("SetSecret")) {
        const Geheimnis g = qdbus_cast<Geheimnis>(m.arguments().value(0));
        e.geheimnis = g.wert;
        e.inhaltstyp = g.inhaltstyp;
        e.geaendert = jetzt();
        signalSenden(sammlungPfad(e.sammlung), sammlungSchnittstelle, QStringLiteral("ItemChanged"),
                     {objektpfad(eintragPfad(nummer))});
        return antworten(m);
    }
    if (m.member() == QLatin1String("Delete")) {
        const auto loeschen = [this, nummer] {
            // The path has to be built before take(): eintragPfad reads the collection from the
            // stored entry.
            const QString pfad = eintragPfad(nummer);
            const int sammlung = m_eintraege.take(nummer).sammlung;
            signalSenden(sammlungPfad(sammlung), sammlungSchnittstelle, QStringLiteral("ItemDeleted"),
                         {objektpfad(pfad)});
            eigenschaftGeaendert(Art::sammlung, sammlung, QStringLiteral("Items"));
            return objektpfad(keinPfad);
        };
        // Without a question the caller gets its reply first and the signals about the deletion
        // after it. Otherwise the entry stays until the prompt is accepted.
        if (!m_fragtBeimAendern) {
            antworten(m, {objektpfad(keinPfad)});
            return (void)loeschen();
        }
        return antworten(m, {objektpfad(aufforderungPfade + QString::number(aufforderung({}, loeschen)))});
    }
    fehler(m, methodeFehler, QStringLiteral("No such method ") + m.member());
}

void SchluesselbundDienst::aufforderungAufruf(const QDBusMessage& m, int nummer)
{
    Aufforderung& a = m_aufforderungen[nummer];
    if (m.member() == QLatin1String("Dismiss")) {
        // The call is answered before the prompt ends, so the caller has its reply ahead of the
        // Completed signal.
        antworten(m);
        return aufforderungBeenden(nummer, true);
    }
    if (m.member() != QLatin1String("Prompt"))
        return fehler(m, methodeFehler, QStringLiteral("No such method ") + m.member());
    antworten(m);
    // From now on zustimmen and promptsAbweisen include this prompt.
    a.gezeigt = true;
    // An unlock of what is open by now asks nobody.
    if (!a.tat && !m_gesperrt)
        return aufforderungBeenden(nummer, false);
    // `verborgen` dismisses the prompt at once, and `wartet` leaves it open until the test or the
    // client ends it. Otherwise consent comes immediately through zustimmen, which also unlocks
    // the login collection and completes every other prompt on show.
    switch (m_verhalten) {
    case Verhalten::verborgen:
        return aufforderungBeenden(nummer, true);
    case Verhalten::wartet:
        return;
    default:
        return zustimmen();
    }
}

void SchluesselbundDienst::eigenschaftenAufruf(const QDBusMessage& m, Art art, int nummer)
{
    const QVariantList a = m.arguments();
    const QString schnittstelle = a.value(0).toString();
    const QVariantMap alle = eigenschaften(art, nummer);
    const QString eigene = art == Art::dienst     ? dienstSchnittstelle
                           : art == Art::sammlung ? sammlungSchnittstelle
                           : art == Art::eintrag  ? eintragSchnittstelle
                           : art == Art::sitzung  ? sitzungSchnittstelle
                                                  : aufforderungSchnittstelle;
    // An empty interface name is accepted; any other must be the one belonging to this kind of
    // object.
    if (!schnittstelle.isEmpty() && schnittstelle != eigene)
        return fehler(m, argumentFehler, QStringLiteral("No such interface ") + schnittstelle);
    const QString name = a.value(1).toString();
    // GetAll carries no property name, so it has to be answered before the name is checked.
    if (m.member() == QLatin1String("GetAll"))
        return antworten(m, {alle});
    if (!alle.contains(name))
        return fehler(m, argumentFehler, QStringLiteral("No such property ") + name);
    if (m.member() == QLatin1String("Get"))
        return antworten(m, {QVariant::fromValue(QDBusVariant(alle.value(name)))});
    if (m.member() != QLatin1String("Set"))
        return fehler(m, methodeFehler, QStringLiteral("No such method ") + m.member());
    const QVariant wert = qdbus_cast<QDBusVariant>(a.value(2)).variant();
    if (art == Art::eintrag && inGesperrter(QDBusObjectPath(m.path())))
        return fehler(m, gesperrtFehler, QStringLiteral("The item is locked"));
    // Writable are an entry's label and attributes. A collection's label is accepted too, but
    // eigenschaften goes on giving its fixed one.
    if (art == Art::eintrag && name == QLatin1String("Label"))
        m_eintraege[nummer].etikett = wert.toString();
    else if (art == Art::eintrag && name == QLatin1String("Attributes"))
        m_eintraege[nummer].merkmale = qdbus_cast<Merkmale>(wert);
    else if (!(art == Art::sammlung && name == QLatin1String("Label")))
        return fehler(m, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                      QStringLiteral("The property is read-only"));
    antworten(m);
    eigenschaftGeaendert(art, nummer, name);
}

// Describes the object at the path, if there is one, and lists its direct children, which lets a
// client walk the tree from the service downwards.
void SchluesselbundDienst::selbstbeschreibung(const QDBusMessage& m) const
{
    int nummer = 0;
    const Art art = artVon(m.path(), &nummer);
    QString xml = QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n");
    if (art != Art::unbekannt)
        xml += introspect(m.path()) + QLatin1String(standardXml) + u'\n';
    // The nodes below this path, from every object there is.
    QStringList alle{dienstPfad};
    for (int sammlung : {0, 1})
        if (sammlungDa(sammlung))
            alle << sammlungPfad(sammlung);
    if (standard() >= 0)
        alle << aliasPfad;
    for (auto it = m_eintraege.cbegin(); it != m_eintraege.cend(); ++it)
        alle.append(eintragPfad(it.key()));
    for (const int s : m_sitzungen)
        alle.append(sitzungPfade + QString::number(s));
    for (auto it = m_aufforderungen.cbegin(); it != m_aufforderungen.cend(); ++it)
        alle.append(aufforderungPfade + QString::number(it.key()));
    // The root already ends in a slash; adding another would match no path.
    const QString anfang = m.path() == keinPfad ? keinPfad : m.path() + u'/';
    QStringList kinder;
    // Takes the first segment below this path, once. From .../secrets, both .../collection/login
    // and .../collection/login/7 yield "collection", which is listed a single time.
    for (const QString& pfad : alle)
        if (pfad.startsWith(anfang) && !kinder.contains(pfad.mid(anfang.size()).section(u'/', 0, 0)))
            kinder.append(pfad.mid(anfang.size()).section(u'/', 0, 0));
    for (const QString& kind : kinder)
        xml += QStringLiteral("<node name=\"%1\"/>\n").arg(kind);
    antworten(m, {QString(xml + QStringLiteral("</node>\n"))});
}

QString SchluesselbundDienst::introspect(const QString& pfad) const
{
    int nummer = 0;
    switch (artVon(pfad, &nummer)) {
    case Art::dienst:
        return QLatin1String(dienstXml);
    case Art::sammlung:
        return QLatin1String(sammlungXml);
    case Art::eintrag:
        return QLatin1String(eintragXml);
    case Art::sitzung:
        return QLatin1String(sitzungXml);
    case Art::aufforderung:
        return QLatin1String(aufforderungXml);
    case Art::unbekannt:
        break;
    }
    return {};
}

// The one source for Get, GetAll, the name check before Set, and the change signals. Sessions and
// prompts have no properties, so a Get on them ends as an unknown property.
QVariantMap SchluesselbundDienst::eigenschaften(Art art, int nummer) const
{
    switch (art) {
    case Art::dienst: {
        QList<QDBusObjectPath> sammlungen;
        for (int sammlung : {0, 1})
            if (sammlungDa(sammlung))
                sammlungen.append(QDBusObjectPath(sammlungPfad(sammlung)));
        return {{QStringLiteral("Collections"), pfade(sammlungen)}};
    }
    case Art::sammlung: {
        QList<QDBusObjectPath> eintraege;
        qulonglong geaendert = m_erstellt;
        for (auto it = m_eintraege.cbegin(); it != m_eintraege.cend(); ++it) {
            if (it->sammlung != nummer)
                continue;
            if (!verborgen(nummer))
                eintraege.append(QDBusObjectPath(eintragPfad(it.key())));
            // The latest change of any entry, hidden ones included, and at least the creation
            // time: created at 1000 with entries changed at 1200 and 1100 gives 1200.
            geaendert = qMax(geaendert, it->geaendert);
        }
        return {{QStringLiteral("Items"), pfade(eintraege)},
                {QStringLiteral("Label"), nummer == 0 ? QStringLiteral("Login") : QStringLiteral("Zweite")},
                {QStringLiteral("Locked"), nummer == 0 && m_gesperrt},
                {QStringLiteral("Created"), m_erstellt},
                {QStringLiteral("Modified"), geaendert}};
    }
    case Art::eintrag: {
        const Eintrag e = m_eintraege.value(nummer);
        // An entry's Locked follows eintraegeGesperrt(), the collection's own follows m_gesperrt.
        return {{QStringLiteral("Locked"), e.sammlung == 0 && eintraegeGesperrt()},
                {QStringLiteral("Attributes"), QVariant::fromValue(e.merkmale)},
                {QStringLiteral("Label"), e.etikett},
                {QStringLiteral("Created"), e.erstellt},
                {QStringLiteral("Modified"), e.geaendert}};
    }
    default:
        return {};
    }
}

// An entry matches when it has all the attributes sought; it may have more. Searching for
// account=a finds an entry with account=a and service=x, but not the other way round. An empty
// search finds everything.
QList<int> SchluesselbundDienst::finden(const Merkmale& gesucht) const
{
    QList<int> gefunden;
    for (auto it = m_eintraege.cbegin(); it != m_eintraege.cend(); ++it) {
        bool passt = true;
        // contains() is needed because value() gives an empty string for a missing attribute,
        // which would match a search for an empty one.
        for (auto g = gesucht.cbegin(); g != gesucht.cend() && passt; ++g)
            passt = it->merkmale.contains(g.key()) && it->merkmale.value(g.key()) == g.value();
        if (passt)
            gefunden.append(it.key());
    }
    return gefunden;
}

// Drops paths that are neither collection nor entry and returns the others as the caller wrote
// them, so the alias path stays the alias path.
QList<QDBusObjectPath> SchluesselbundDienst::bekannte(const QList<QDBusObjectPath>& liste) const
{
    QList<QDBusObjectPath> bekannt;
    int nummer = 0;
    for (const QDBusObjectPath& pfad : liste) {
        const Art art = artVon(pfad.path(), &nummer);
        if (art == Art::sammlung || art == Art::eintrag)
            bekannt.append(pfad);
    }
    return bekannt;
}

int SchluesselbundDienst::eintragen(const Merkmale& merkmale, const QString& etikett, const QByteArray& geheimnis,
                                    const QString& inhaltstyp, bool ersetzen, int sammlung)
{
    QList<int> vorhanden = ersetzen ? finden(merkmale) : QList<int>();
    // A match in the other collection is not replaced; a new entry is made in this one instead.
    vorhanden.removeIf([&](int n) { return m_eintraege.value(n).sammlung != sammlung; });
    const bool neu = vorhanden.isEmpty();
    const int nummer = neu ? m_naechste++ : vorhanden.first();
    Eintrag& e = m_eintraege[nummer];
    // The right side is complete before it is assigned, so a replaced entry keeps its creation
    // time. Attributes, label and secret are all taken from the new data.
    e = {sammlung, merkmale, etikett, geheimnis, inhaltstyp, neu ? jetzt() : e.erstellt, jetzt()};
    signalSenden(sammlungPfad(sammlung), sammlungSchnittstelle,
                 neu ? QStringLiteral("ItemCreated") : QStringLiteral("ItemChanged"),
                 {objektpfad(eintragPfad(nummer))});
    // Replacing leaves the list of paths as it was, so Items is announced for a new entry alone.
    if (neu)
        eigenschaftGeaendert(Art::sammlung, sammlung, QStringLiteral("Items"));
    return nummer;
}

// The entry must be in m_eintraege, since the collection's part of the path comes from it.
QString SchluesselbundDienst::eintragPfad(int nummer) const
{
    return sammlungPfad(m_eintraege.value(nummer).sammlung) + u'/' + QString::number(nummer);
}

// Goes through artVon, so the alias path counts as locked when it stands for the login collection.
bool SchluesselbundDienst::inGesperrter(const QDBusObjectPath& objekt) const
{
    int nummer = 0;
    const Art art = artVon(objekt.path(), &nummer);
    return m_gesperrt &&
           ((art == Art::sammlung && nummer == 0) || (art == Art::eintrag && m_eintraege.value(nummer).sammlung == 0));
}

// Stores the prompt without showing it; the client has to call Prompt on its path. Without `tat`
// it is an unlock whose result is `objekte`, with one the result is what `tat` returns.
int SchluesselbundDienst::aufforderung(const QList<QDBusObjectPath>& objekte, std::function<QVariant()> tat)
{
    const int nummer = m_naechste++;
    m_aufforderungen.insert(nummer, {objekte, std::move(tat)});
    return nummer;
}

void SchluesselbundDienst::aufforderungBeenden(int nummer, bool abgelehnt)
{
    Aufforderung& a = m_aufforderungen[nummer];
    // Keeps a prompt to one Completed signal and its action to one run, for instance when a client
    // dismisses a prompt that was already accepted.
    if (a.beendet)
        return;
    a.beendet = true;
    // What the yes made (the objects unlocked), none when dismissed: libsecret waits for ever on a
    // result of another type.
    const QDBusVariant ergebnis(abgelehnt ? pfade({}) : a.tat ? a.tat() : pfade(a.objekte));
    signalSenden(aufforderungPfade + QString::number(nummer), aufforderungSchnittstelle, QStringLiteral("Completed"),
                 {abgelehnt, QVariant::fromValue(ergebnis)});
}

// Does nothing while the service is off the bus, so callers need not check; fehler and
// signalSenden do the same.
void SchluesselbundDienst::antworten(const QDBusMessage& m, const QVariantList& werte) const
{
    if (m_bus)
        m_bus->send(m.createReply(werte));
}

void SchluesselbundDienst::fehler(const QDBusMessage& m, const QString& name, const QString& text) const
{
    if (m_bus)
        m_bus->send(m.createErrorReply(name, text));
}

void SchluesselbundDienst::signalSenden(const QString& pfad, const QString& schnittstelle, const QString& name,
                                        const QVariantList& werte) const
{
    if (!m_bus)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(pfad, schnittstelle, name);
    signal.setArguments(werte);
    m_bus->send(signal);
}

// Announces the value as eigenschaften gives it now, so a change must be stored before the call.
// The callers pass a collection or an entry; whatever is not a collection is addressed as an
// entry.
void SchluesselbundDienst::eigenschaftGeaendert(Art art, int nummer, const QString& name) const
{
    const bool sammlung = art == Art::sammlung;
    const QVariantMap geaendert{{name, eigenschaften(art, nummer).value(name)}};
    signalSenden(sammlung ? sammlungPfad(nummer) : eintragPfad(nummer), eigenschaftenSchnittstelle,
                 QStringLiteral("PropertiesChanged"),
                 {sammlung ? sammlungSchnittstelle : eintragSchnittstelle, geaendert, QStringList()});
}
