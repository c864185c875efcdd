/*
 * Keeps one settings domain as a map in memory and as a JSON file that several processes may
 * share. A read compares the file's stamp with the last one seen and reloads when they differ. A
 * write loads the file afresh, merges its one key and replaces the file, for a durable domain
 * under a lock file. Changes that could not be saved wait in `m_ausstehend`, which is laid over
 * what a load reads. The methods ending in Locked need `m_mutex` held; `changed` is emitted after
 * it is released, so a listener may call back in.
 */
#include "grund/UserDefaults.h"

#include "grund/AtomareDatei.h"
#include "grund/Dateisperre.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Pfade.h"
#include "grund/Speicherwarnung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTimer>

#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>

// File format: a JSON object of key -> value. Texts, switches, integers, lists and dictionaries
// are plain JSON. What JSON cannot tell apart is tagged: {"@typ": "double" | "daten" | "datum" |
// "woerterbuch", "wert": ...}; a double with a fraction stays plain, a dictionary is tagged only
// when one of its own keys is "@typ".
namespace {

const QString typSchluessel = QStringLiteral("@typ");
const QString wertSchluessel = QStringLiteral("wert");

QJsonValue getaggt(const char* typ, const QJsonValue& wert)
{
    return QJsonObject{{typSchluessel, QString::fromLatin1(typ)}, {wertSchluessel, wert}};
}

// Expects values that went through `normalised`. Anything else comes out as Undefined, which a
// QJsonObject does not store. Lists and dictionaries recurse, so a tagged value can sit at any
// depth.
QJsonValue kodieren(const QVariant& v)
{
    switch (UserDefaults::typeOf(v)) {
    case UserDefaults::Type::Bool:
        return v.toBool();
    case UserDefaults::Type::Integer:
        return QJsonValue(v.toLongLong());
    case UserDefaults::Type::Double: {
        const double d = v.toDouble();
        // 2.5 passes both tests and stays plain; 3.0 fails the second and infinity the first.
        if (std::isfinite(d) && std::trunc(d) != d)
            return d;
        // Whole or non-finite numbers would read back as integers or fail: tag them.
        return getaggt("double", std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::number(d)));
    }
    case UserDefaults::Type::String:
        return v.toString();
    case UserDefaults::Type::Data:
        return getaggt("daten", QString::fromLatin1(v.toByteArray().toBase64()));
    case UserDefaults::Type::Date:
        // Keeps the moment to the millisecond but not the time zone it was given in: the date
        // comes back in UTC.
        return getaggt("datum", v.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case UserDefaults::Type::Array: {
        QJsonArray a;
        for (const QVariant& e : v.toList())
            a.append(kodieren(e));
        return a;
    }
    case UserDefaults::Type::Dictionary: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), kodieren(it.value()));
        // Without the wrapper, a user's dictionary with just the keys "@typ" and "wert" would be
        // taken for a tagged value when read.
        if (m.contains(typSchluessel))
            return getaggt("woerterbuch", o);
        return o;
    }
    case UserDefaults::Type::Missing:
        break;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QVariantMap objektDekodieren(const QJsonObject& o);

// The reverse of `kodieren`. Null yields an invalid QVariant, which the list and object branches
// leave out.
QVariant dekodieren(const QJsonValue& j)
{
    switch (j.type()) {
    case QJsonValue::Bool:
        return j.toBool();
    case QJsonValue::Double: {
        const QVariant v = j.toVariant(); // LongLong for integer literals, Double otherwise
        if (v.typeId() == QMetaType::LongLong)
            return v;
        return j.toDouble();
    }
    case QJsonValue::String:
        return j.toString();
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue& e : j.toArray()) {
            const QVariant d = dekodieren(e);
            // A null in the file is skipped and the rest moves up: 1, null, 2 loads as 1, 2.
            if (d.isValid())
                l.append(d);
        }
        return l;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        // Only an object of exactly these two entries counts as tagged. One with an unknown type
        // name falls through and is read as an ordinary dictionary, so nothing in it is lost.
        if (o.size() == 2 && o.value(typSchluessel).isString() && o.contains(wertSchluessel)) {
            const QString typ = o.value(typSchluessel).toString();
            const QJsonValue w = o.value(wertSchluessel);
            if (typ == u"double")
                return w.isString() ? w.toString().toDouble() : w.toDouble();
            if (typ == u"daten")
                return QByteArray::fromBase64(w.toString().toLatin1());
            if (typ == u"datum")
                return QDateTime::fromString(w.toString(), Qt::ISODateWithMs);
            // Goes straight to `objektDekodieren`, so the "@typ" inside is read as the user's own
            // key and not as a tag once more.
            if (typ == u"woerterbuch" && w.isObject())
                return objektDekodieren(w.toObject());
        }
        return objektDekodieren(o);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QVariantMap objektDekodieren(const QJsonObject& o)
{
    QVariantMap m;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QVariant d = dekodieren(it.value());
        if (d.isValid())
            m.insert(it.key(), d);
    }
    return m;
}

// Two passes: first new and changed keys, then removed ones. From a=1, b=2 to b=3, c=4 the result
// is b, c, a.
QStringList unterschiede(const QVariantMap& vorher, const QVariantMap& nachher)
{
    QStringList schluessel;
    for (auto it = nachher.cbegin(); it != nachher.cend(); ++it) {
        if (vorher.value(it.key()) != it.value())
            schluessel.append(it.key());
    }
    for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) {
        if (!nachher.contains(it.key()))
            schluessel.append(it.key());
    }
    return schluessel;
}

QString standardPfad(const QString& domain)
{
    return Pfade::konfigOrdner() + u'/' + domain + QStringLiteral(".json");
}

} // namespace

// The inode is part of the stamp because a save may replace the file by a new one: that shows even
// when size and time happen to agree.
UserDefaults::FileStamp UserDefaults::stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Time in whole nanoseconds, so two writes within one second differ: 5 s and 7 ns give
    // 5000000007.
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

UserDefaults& UserDefaults::standard()
{
    // Never deleted, so code that runs late in the program's exit can still read settings.
    static UserDefaults* const instanz = new UserDefaults(standardPfad(standardDomainName()));
    return *instanz;
}

QString UserDefaults::standardDomainName()
{
    return QStringLiteral("de.lorvanke.tondeck.mac");
}

bool UserDefaults::isValidSuiteName(const QString& name)
{
    // The name becomes part of a file name in the config folder. Barring a leading dot here and
    // the slash below keeps out hidden files and paths to other folders.
    if (name.isEmpty() || name.size() > 200 || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' ||
                        u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

UserDefaults* UserDefaults::suite(const QString& name)
{
    if (!isValidSuiteName(name))
        return nullptr;
    // The standard domain must come back as the same object; a second one on the same file would
    // have its own map and its own pending changes.
    if (name == standardDomainName())
        return &standard();
    // Owned here and released at exit: a suite holds nothing that must outlive the program's end.
    static QMutex sperre;
    static std::unordered_map<QString, std::unique_ptr<UserDefaults>> suiten;
    QMutexLocker halter(&sperre);
    // A reference to the slot, so the new object is stored in place. Later calls with the same
    // name get the same pointer, which the map keeps owning: callers must not delete it.
    std::unique_ptr<UserDefaults>& eintrag = suiten[name];
    if (!eintrag)
        eintrag = std::make_unique<UserDefaults>(standardPfad(name));
    return eintrag.get();
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : UserDefaults(filePath, Haltbarkeit::dauerhaft, parent)
{}

UserDefaults::UserDefaults(const QString& filePath, Haltbarkeit haltbarkeit, QObject* parent)
    : QObject(parent)
    , m_path(filePath)
    , m_haltbarkeit(haltbarkeit)
{
    QMutexLocker halter(&m_mutex);
    // The changed keys it returns are ignored: nobody can be connected to the signal yet.
    loadLocked();
}

UserDefaults::~UserDefaults()
{
    // Changes still waiting for another process's lock: the last chance to write them.
    QMutexLocker halter(&m_mutex);
    if (!m_wartetAufSperre)
        return;
    // `nachholen` takes the mutex itself, so it has to be free before the call.
    halter.unlock();
    nachholen(letzteFrist);
    if (m_wartetAufSperre)
        DiagnoseLog::schreiben(QStringLiteral("Einstellungen: Sperre von ") + QFileInfo(m_path).fileName() +
                               QStringLiteral(" nicht frei geworden — nicht gespeichert: ") +
                               QStringList(m_ausstehend.keys()).join(QStringLiteral(", ")));
}

QString UserDefaults::filePath() const
{
    return m_path;
}

// Reduces a value to the few types `typeOf` knows: integers become LongLong, floats Double, string
// lists and hashes their QVariant forms. An invalid result means not storable, and one such
// element inside a list or map rejects the whole value instead of saving part of it.
QVariant UserDefaults::normalised(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Larger values do not fit a signed 64-bit integer and would turn negative:
        // 9223372036854775808 becomes a Double, at the price of exactness in the last digits.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return value.toDouble();
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QStringList: {
        QVariantList l;
        for (const QString& s : value.toStringList())
            l.append(s);
        return l;
    }
    case QMetaType::QVariantList: {
        QVariantList l;
        for (const QVariant& e : value.toList()) {
            const QVariant n = normalised(e);
            if (!n.isValid())
                return {};
            l.append(n);
        }
        return l;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap m;
        const QVariantMap quelle = value.toMap();
        for (auto it = quelle.cbegin(); it != quelle.cend(); ++it) {
            const QVariant n = normalised(it.value());
            if (!n.isValid())
                return {};
            m.insert(it.key(), n);
        }
        return m;
    }
    default:
        return {};
    }
}

// Matches exact types only, so it needs normalised values: a plain Int would count as Missing,
// while the LongLong that `normalised` makes of it is an Integer.
UserDefaults::Type UserDefaults::typeOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Type::Bool;
    case QMetaType::LongLong:
        return Type::Integer;
    case QMetaType::Double:
        return Type::Double;
    case QMetaType::QString:
        return Type::String;
    case QMetaType::QByteArray:
        return Type::Data;
    case QMetaType::QDateTime:
        return Type::Date;
    case QMetaType::QVariantList:
        return Type::Array;
    case QMetaType::QVariantMap:
        return Type::Dictionary;
    default:
        return Type::Missing;
    }
}

// Replaces `m_values` by the file's content with the pending changes on top and returns the keys
// that differ. It is const because reads reload too. When the file exists but cannot be opened,
// `m_values` stays as it was.
QStringList UserDefaults::loadLocked() const
{
    const QVariantMap vorher = m_values;
    QVariantMap neu;
    // Taken before the file is read. If another process replaces the file in between, the stamp is
    // too old and the next read loads again; taken afterwards, it could hide that change.
    const FileStamp stempel = stampOf(m_path);
    m_stamp = stempel;
    m_unlesbar = false;
    if (stempel.size >= 0) {
        QFile datei(m_path);
        if (!datei.open(QIODevice::ReadOnly)) {
            // Not taken for empty: what this process knew stays, and nothing is written over the
            // file. Every read tries again (a changed mode leaves the stamp alone); each state of the
            // file is reported once.
            m_unlesbar = true;
            m_stamp = {};
            if (m_unlesbarGemeldet != stempel) {
                m_unlesbarGemeldet = stempel;
                DiagnoseLog::schreiben(QStringLiteral("Einstellungen: ") + QFileInfo(m_path).fileName() +
                                       QStringLiteral(" nicht lesbar (") + datei.errorString() +
                                       QStringLiteral(") — bleibt unangetastet, Änderungen werden nicht gespeichert"));
                warnen(Speicherwarnung::Art::einstellungenNichtLesbar,
                       formatiert(tr("Die Einstellungen sind nicht lesbar (%1$@) — Änderungen werden nicht "
                                     "gespeichert. Die Rechte von %2$@ prüfen."),
                                  {datei.errorString(), Pfade::mitTilde(m_path)}));
            }
            return {};
        }
        // Once the file could be opened, the mark is cleared, so a later loss of access is
        // reported again even with the same stamp.
        m_unlesbarGemeldet.reset();
        QJsonParseError fehler{};
        const QByteArray inhalt = datei.readAll();
        const QJsonDocument doc = QJsonDocument::fromJson(inhalt, &fehler);
        // A blank file meets neither branch: it counts as no stored values and is not put aside.
        // Valid JSON that is not an object, such as a list, goes the way of a damaged file.
        if (doc.isObject()) {
            neu = dekodieren(QJsonValue(doc.object())).toMap();
        } else if (!inhalt.trimmed().isEmpty()) {
            // Never overwrite what we cannot read: keep it aside for the user.
            const QString beiseite = m_path + QStringLiteral(".defekt-") +
                                     QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
            datei.close();
            const bool verschoben = QFile::rename(m_path, beiseite);
            DiagnoseLog::schreiben(QStringLiteral("Einstellungen: ") + QFileInfo(m_path).fileName() +
                                   QStringLiteral(" unlesbar (") + fehler.errorString() + QStringLiteral(") — ") +
                                   (verschoben ? QStringLiteral("beiseitegelegt als ") + QFileInfo(beiseite).fileName()
                                               : QStringLiteral("nicht verschiebbar")));
            // An unmovable unreadable file keeps its stamp, so it is not reported on every read.
            if (verschoben) {
                // With the file moved away, `stampOf` finds nothing at the path and gives the same
                // empty stamp, so the next read sees no change.
                m_stamp = {};
                warnen(Speicherwarnung::Art::einstellungenBeiseite,
                       formatiert(tr("Die Einstellungen waren beschädigt und liegen jetzt in „%1$@“ — Wortfang "
                                     "beginnt mit den Standardwerten."),
                                  {Pfade::mitTilde(beiseite)}));
            }
        }
    }
    // Changes whose save failed stay in effect in this process until a save succeeds.
    for (auto it = m_ausstehend.cbegin(); it != m_ausstehend.cend(); ++it) {
        // An invalid value here stands for a removal that has not reached the disk; without the
        // else branch the old value would return with each load.
        if (it.value().isValid())
            neu.insert(it.key(), it.value());
        else
            neu.remove(it.key());
    }
    m_values = neu;
    return unterschiede(vorher, neu);
}

void UserDefaults::warnen(Speicherwarnung::Art art, const QString& text) const
{
    // The heartbeat and other volatile suites are the program's own business.
    if (m_haltbarkeit == Haltbarkeit::dauerhaft)
        Speicherwarnung::shared().melden(art, text);
}

QStringList UserDefaults::reloadIfChangedLocked() const
{
    // One stat call is the price of a read while the file is unchanged.
    if (stampOf(m_path) == m_stamp)
        return {};
    return loadLocked();
}

// Call it with `m_mutex` released, since directly connected listeners run inside the emit. The
// cast is needed because const reads can discover changes as well.
void UserDefaults::emitChanged(const QStringList& keys) const
{
    for (const QString& key : keys)
        Q_EMIT const_cast<UserDefaults*>(this)->changed(key);
}

// The base of the reads. It may emit `changed` for keys another process has altered, so even a
// plain getter can set listeners off. The returned map is a copy that later writes do not touch.
QVariantMap UserDefaults::snapshot() const
{
    QStringList geaendert;
    QVariantMap werte;
    {
        QMutexLocker halter(&m_mutex);
        geaendert = reloadIfChangedLocked();
        werte = m_values;
    }
    emitChanged(geaendert);
    return werte;
}

QVariant UserDefaults::lookup(const QString& key) const
{
    const QVariantMap werte = snapshot();
    // A stored value wins over a registered default, whatever its type; a key found in neither
    // gives an invalid QVariant.
    if (const auto it = werte.constFind(key); it != werte.cend())
        return it.value();
    QMutexLocker halter(&m_mutex);
    return m_registered.value(key);
}

UserDefaults::Type UserDefaults::type(const QString& key) const
{
    return typeOf(lookup(key));
}

bool UserDefaults::contains(const QString& key) const
{
    return lookup(key).isValid();
}

bool UserDefaults::isStored(const QString& key) const
{
    // Looks past the registered defaults: for a key that has only a default this is false, while
    // `contains` is true.
    return snapshot().contains(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    return lookup(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::String)
        return std::nullopt;
    return v.toString();
}

// The readers that return an optional check the type and do not convert: a stored Integer 1 gives
// nullopt here, while `boolean` reads it as true.
std::optional<bool> UserDefaults::switchValue(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::Integer)
        return std::nullopt;
    return v.toLongLong();
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const QVariant v = lookup(key);
    const Type t = typeOf(v);
    // Both kinds are accepted, since a whole number written plainly into the file, such as 3,
    // loads as an Integer.
    if (t != Type::Integer && t != Type::Double)
        return std::nullopt;
    return v.toDouble();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::Data)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QDateTime> UserDefaults::date(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::Date)
        return std::nullopt;
    return v.toDateTime();
}

std::optional<QVariantList> UserDefaults::array(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::Array)
        return std::nullopt;
    return v.toList();
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const
{
    const auto liste = array(key);
    if (!liste)
        return std::nullopt;
    QStringList texte;
    for (const QVariant& e : *liste) {
        // One element that is not a text rejects the whole list, so a caller never gets a
        // shortened one.
        if (typeOf(e) != Type::String)
            return std::nullopt;
        texte.append(e.toString());
    }
    return texte;
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    const QVariant v = lookup(key);
    if (typeOf(v) != Type::Dictionary)
        return std::nullopt;
    return v.toMap();
}

namespace {

// Case and outer blanks do not matter: " Yes " and "12" are true. "0", "on" and "1.5" are false,
// the last because it is not a whole number.
bool textAlsSchalter(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"yes" || t == u"true" || t == u"y" || t == u"t")
        return true;
    bool zahl = false;
    const qint64 n = t.toLongLong(&zahl);
    return zahl && n != 0;
}

} // namespace

// The converting counterpart of `switchValue`: numbers other than zero are true, texts go through
// `textAlsSchalter`, and a missing key, data, a date, a list or a dictionary gives false.
bool UserDefaults::boolean(const QString& key) const
{
    const QVariant v = lookup(key);
    switch (typeOf(v)) {
    case Type::Bool:
        return v.toBool();
    case Type::Integer:
        return v.toLongLong() != 0;
    case Type::Double:
        return v.toDouble() != 0.0;
    case Type::String:
        return textAlsSchalter(v.toString());
    default:
        return false;
    }
}

qint64 UserDefaults::integer(const QString& key) const
{
    const QVariant v = lookup(key);
    switch (typeOf(v)) {
    case Type::Bool:
        return v.toBool() ? 1 : 0;
    case Type::Integer:
        return v.toLongLong();
    case Type::Double: {
        const double d = v.toDouble();
        // Casting a double outside the range of qint64 is undefined. The limit lies just below
        // 2^63, about 9.223e18, and whatever is beyond it gives 0. Within it the fraction is cut
        // off: 2.9 becomes 2 and -2.9 becomes -2.
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return 0;
        return qint64(d);
    }
    case Type::String: {
        bool ok = false;
        // Read as a double first, so "3.7" gives 3 and "1e3" gives 1000; text that is no number
        // gives 0.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) && std::abs(d) < 9.2e18 ? qint64(d) : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleValue(const QString& key) const
{
    const QVariant v = lookup(key);
    switch (typeOf(v)) {
    case Type::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case Type::Integer:
    case Type::Double:
        return v.toDouble();
    case Type::String: {
        bool ok = false;
        // Blanks around the number are allowed: " 2.5 " gives 2.5, while "2.5 s" is no number and
        // gives 0.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

// Stores one key, or removes it when `value` is invalid. The order matters: take the lock, load
// what is on disk, change the key, write. Loading before the lock would let another process's
// write slip in between and be overwritten.
void UserDefaults::writeLocked(const QString& key, const QVariant& value)
{
    // The folder has to exist before the lock file can be made next to the settings file.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Declared outside the branch, so the lock object lives until the write below is done. For a
    // volatile domain it stays empty.
    std::optional<Dateisperre> dateisperre;
    if (m_haltbarkeit == Haltbarkeit::dauerhaft) {
        dateisperre.emplace(m_path + QStringLiteral(".lock"));
        // While a change already waits for the lock, the next one queues behind it at once.
        const Dateisperre::Ergebnis sperre =
            dateisperre->nehmen(m_wartetAufSperre ? std::chrono::milliseconds(0) : sperrFrist);
        if (sperre == Dateisperre::Ergebnis::belegt) {
            aufSperreWarten(key, value);
            return;
        }
        // No lock can be made where the file lies: nobody else can hold one either, and the save
        // below meets the same cause and reports it.
        if (sperre == Dateisperre::Ergebnis::unmoeglich)
            DiagnoseLog::schreiben(QStringLiteral("Einstellungen: Sperre von ") + QFileInfo(m_path).fileName() +
                                   QStringLiteral(" nicht erhalten — schreibe trotzdem"));
    }
    // Merge with what is on disk now, so another process's keys survive this write.
    loadLocked();
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
    // After a failed save the change is kept as pending; otherwise the next load would replace it
    // by the older value on disk.
    if (!dateiSchreibenLocked(key))
        m_ausstehend.insert(key, value);
}

void UserDefaults::aufSperreWarten(const QString& key, const QVariant& value)
{
    // Never written beside a live holder: it may have read the file and be about to replace it.
    // The change holds in this process and is written once the holder lets go.
    m_ausstehend.insert(key, value);
    // Lays the new pending change over the file's content, so reads in this process see it at
    // once.
    loadLocked();
    // Logged when the waiting begins, not for each further change that joins it.
    if (!m_wartetAufSperre) {
        m_wartetAufSperre = true;
        DiagnoseLog::schreiben(QStringLiteral("Einstellungen: Sperre von ") + QFileInfo(m_path).fileName() +
                               QStringLiteral(" hält ein anderer Prozess — Änderung wird nachgeholt"));
    }
    nachholenPlanen();
}

void UserDefaults::nachholenPlanen()
{
    // One planned attempt is enough: it writes whatever has gathered in `m_ausstehend` by then.
    if (m_nachholenGeplant)
        return;
    m_nachholenGeplant = true;
    // The timer lives in this object's thread; without an event loop there, the next write or the
    // destructor takes the waiting changes along.
    QMetaObject::invokeMethod(
        this, [this] { QTimer::singleShot(nachholTakt, this, [this] { nachholen(sperrFrist / 10); }); },
        Qt::QueuedConnection);
}

// Tries to write the waiting changes, blocking at most for `frist`: a short one from the timer,
// `letzteFrist` from the destructor. If the lock is still taken, it plans another attempt.
void UserDefaults::nachholen(std::chrono::milliseconds frist)
{
    QStringList geaendert;
    {
        QMutexLocker halter(&m_mutex);
        // Cleared before anything else, or `nachholenPlanen` below would take this finished
        // attempt for one still to come.
        m_nachholenGeplant = false;
        // An ordinary write may have got the lock meanwhile and taken the waiting changes along.
        if (!m_wartetAufSperre)
            return;
        Dateisperre dateisperre(m_path + QStringLiteral(".lock"));
        if (dateisperre.nehmen(frist) == Dateisperre::Ergebnis::belegt) {
            nachholenPlanen();
            return;
        }
        const QVariantMap vorher = m_values;
        loadLocked();
        // Collected before the write, because a successful one empties `m_ausstehend`.
        const QString keys = QStringList(m_ausstehend.keys()).join(QStringLiteral(", "));
        if (dateiSchreibenLocked(keys) && !m_unlesbar)
            DiagnoseLog::schreiben(QStringLiteral("Einstellungen: ") + QFileInfo(m_path).fileName() +
                                   QStringLiteral(" — nachgeholt: ") + keys);
        geaendert = unterschiede(vorher, m_values);
    }
    emitChanged(geaendert);
}

// Writes the whole of `m_values`; callers run `loadLocked` first, so foreign keys and pending
// changes are in it. False means that the write failed. A file that cannot be read is left alone
// and still gives true, so true alone does not prove a save: `nachholen` checks `m_unlesbar` as
// well. `anlass` serves only the log.
bool UserDefaults::dateiSchreibenLocked(const QString& anlass)
{
    const QFileInfo info(m_path);
    // The lock is held (or not needed): whatever waited for it goes into this write or stays
    // pending for its own reason below.
    m_wartetAufSperre = false;
    if (m_unlesbar) {
        const FileStamp stempel = stampOf(m_path);
        // Reported once for each state of the file, not on each attempt to change a setting.
        if (m_verweigertGemeldet != stempel) {
            m_verweigertGemeldet = stempel;
            DiagnoseLog::schreiben(QStringLiteral("Einstellungen: ") + anlass +
                                   QStringLiteral(" nicht gespeichert — ") + info.fileName() +
                                   QStringLiteral(" ist nicht lesbar und wird nicht überschrieben"));
        }
        return true;
    }
    QJsonObject wurzel;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        wurzel.insert(it.key(), kodieren(it.value()));
    const QByteArray inhalt = QJsonDocument(wurzel).toJson(QJsonDocument::Indented);
    // The settings must survive a crash; the heartbeat is not worth waking a disk for.
    const AtomareDatei::Vorgaben vorgaben{m_haltbarkeit == Haltbarkeit::dauerhaft
                                              ? AtomareDatei::Haltbarkeit::dauerhaft
                                              : AtomareDatei::Haltbarkeit::fluechtig,
                                          0600};
    const auto fehler = AtomareDatei::schreiben(m_path, inhalt, vorgaben);
    if (fehler) {
        DiagnoseLog::schreiben(QStringLiteral("Einstellungen: ") + info.fileName() +
                               QStringLiteral(" nicht geschrieben: ") + fehler->grund());
        warnen(Speicherwarnung::Art::einstellungenNichtGesichert,
               formatiert(tr("Einstellungen nicht gespeichert: %1$@ — die gespeicherten bleiben, wie sie waren."),
                          {fehler->grund()}));
    } else {
        // The pending changes were laid over `m_values` by the load before, so this write has put
        // them on disk with the rest.
        m_ausstehend.clear();
    }
    // Takes over the stamp of our own write, so the next read does not mistake it for another
    // process's change and load again.
    m_stamp = stampOf(m_path);
    return !fehler;
}

// An invalid value removes the key. A type that cannot be stored is logged and dropped, and the
// value stored so far stays.
void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant n = normalised(value);
    if (!n.isValid()) {
        DiagnoseLog::schreiben(QStringLiteral("Einstellungen: Typ ") + QString::fromLatin1(value.typeName()) +
                               QStringLiteral(" für ") + key + QStringLiteral(" nicht speicherbar"));
        return;
    }
    QStringList geaendert;
    {
        QMutexLocker halter(&m_mutex);
        const QVariantMap vorher = m_values;
        writeLocked(key, n);
        // Compared over the whole map, so keys of other processes that came in with the load are
        // reported too, while setting an equal value emits nothing for its key.
        geaendert = unterschiede(vorher, m_values);
    }
    emitChanged(geaendert);
}

void UserDefaults::remove(const QString& key)
{
    QStringList geaendert;
    {
        QMutexLocker halter(&m_mutex);
        const QVariantMap vorher = m_values;
        // Brings the map up to date first, as another process may have added or removed the key.
        // If it is not stored, no lock is taken and nothing is written.
        reloadIfChangedLocked();
        if (m_values.contains(key))
            writeLocked(key, QVariant());
        geaendert = unterschiede(vorher, m_values);
    }
    emitChanged(geaendert);
}

// Defaults live only in memory and are not written to the file, so they have to be registered in
// each run. A later call replaces the default of the same key, values that cannot be stored are
// skipped, and no `changed` is emitted.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker halter(&m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const QVariant n = normalised(it.value());
        if (n.isValid())
            m_registered.insert(it.key(), n);
    }
}

QStringList UserDefaults::storedKeys() const
{
    // Stored keys only; the registered defaults are not among them.
    return snapshot().keys();
}

QVariantMap UserDefaults::storedValues() const
{
    return snapshot();
}

#include "moc_UserDefaults.cpp"
