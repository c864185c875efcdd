#pragma once

#include "grund/Speicherwarnung.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <optional>
#include <sys/types.h>

// A typed settings domain: one JSON file under $XDG_CONFIG_HOME/Wortfang. Values keep their type
// (switch, integer, number, text, bytes, date, list, dictionary), so "missing" and "wrong type"
// stay apart. Each write locks the file, merges with what another process may have written, and
// replaces the file atomically. While another running process holds the lock, a write waits a
// moment and then stays in this process, retried until that process lets go (never written beside
// it); a lock left by a process that is gone is taken over. Each read notices a file another
// process replaced. Readable and writable from any thread; `changed` is emitted from the thread
// that made or noticed the change.
//
// The standard domain and the named suites are process-wide shared instances. Registered
// defaults answer for keys that are not stored; they are never written to the file.
//
// A file that is there but cannot be read (its permissions) is logged and never written over:
// changes stay in this process until the file can be read again. A file that can be read but not
// parsed is put aside and logged. A save that fails (a full disk, a read-only folder) leaves the
// file as it was; the change stays in effect in this process and goes into the next save that
// succeeds. Each of these is told to the user once per run (`Speicherwarnung`), for the durable
// domains only.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    enum class Type { Missing, Bool, Integer, Double, String, Data, Date, Array, Dictionary };
    // How the file is written: `dauerhaft` under a lock file and synced to disk (settings);
    // `fluechtig` replaced in one rename, without lock and without a sync (one writer, values not
    // worth waking a disk for: the heartbeat).
    enum class Haltbarkeit { dauerhaft, fluechtig };

    // The standard domain of the application.
    static UserDefaults& standard();
    // A named suite ("de.lorvanke.tondeck.mac.herzschlag"); nullptr for a name that cannot be a
    // file name (empty, a path separator, a leading dot, other than letters, digits, "._-").
    static UserDefaults* suite(const QString& name);
    static bool isValidSuiteName(const QString& name);
    static QString standardDomainName();

    // A domain backed by the given file; for tests and tools.
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    UserDefaults(const QString& filePath, Haltbarkeit haltbarkeit, QObject* parent = nullptr);
    ~UserDefaults() override;

    QString filePath() const;

    Type type(const QString& key) const;
    bool contains(const QString& key) const;  // stored or registered
    bool isStored(const QString& key) const;  // stored in the file
    QVariant value(const QString& key) const; // invalid when missing

    // Typed reads: nullopt when the key is missing or holds another type.
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> switchValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> number(const QString& key) const; // integer or double
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const; // every element a text
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // Lenient reads in the manner of the platform's defaults: a missing key gives false / 0,
    // numbers and texts such as "YES", "true", "1" are converted.
    bool boolean(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;

    // Stores a value; an invalid QVariant removes the key. Ints become Integer, floats Double,
    // QStringList an Array of texts. Unsupported types are refused with a log line.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void registerDefaults(const QVariantMap& defaults);

    QStringList storedKeys() const;
    QVariantMap storedValues() const;

    // Converts a value to its stored form; invalid when the type is not supported.
    static QVariant normalised(const QVariant& value);
    static Type typeOf(const QVariant& normalisedValue);

Q_SIGNALS:
    void changed(const QString& key);

private:
    struct FileStamp {
        ino_t inode = 0;
        qint64 mtimeNs = -1;
        qint64 size = -1;
        bool operator==(const FileStamp&) const = default;
    };

    static FileStamp stampOf(const QString& path);
    QVariantMap snapshot() const;
    QVariant lookup(const QString& key) const;
    // Re-reads the file when another process replaced it; returns the keys whose value changed.
    QStringList reloadIfChangedLocked() const;
    QStringList loadLocked() const;
    void writeLocked(const QString& key, const QVariant& value);
    // Writes `m_values` (the lock held); false when the file could not be replaced.
    bool dateiSchreibenLocked(const QString& anlass);
    void aufSperreWarten(const QString& key, const QVariant& value);
    void nachholenPlanen();
    void nachholen(std::chrono::milliseconds frist);
    // Tells the user through the shared warnings; only for the durable domains.
    void warnen(Speicherwarnung::Art art, const QString& text) const;
    void emitChanged(const QStringList& keys) const;

    const QString m_path;
    const Haltbarkeit m_haltbarkeit = Haltbarkeit::dauerhaft;
    mutable QMutex m_mutex;
    // The file is there but cannot be read; the stamp of the state last reported.
    mutable bool m_unlesbar = false;
    mutable std::optional<FileStamp> m_unlesbarGemeldet;
    std::optional<FileStamp> m_verweigertGemeldet;
    mutable QVariantMap m_values;
    // Changes of this process whose save failed (an invalid value: a removal); laid over what is
    // read until a save succeeds.
    QVariantMap m_ausstehend;
    // Another process holds the lock: what `m_ausstehend` holds waits for it, retried on a timer.
    bool m_wartetAufSperre = false;
    bool m_nachholenGeplant = false;
    static constexpr std::chrono::milliseconds sperrFrist{1000};
    static constexpr std::chrono::milliseconds nachholTakt{200};
    static constexpr std::chrono::milliseconds letzteFrist{30000};
    mutable FileStamp m_stamp;
    QVariantMap m_registered;
};
