#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The languages the on-device recogniser supports, and from them the dictation languages to
// offer. One shared instance, used on the main thread only.
class MacSprachStand : public QObject {
    Q_OBJECT
public:
    static MacSprachStand& shared();
    explicit MacSprachStand(QObject* parent = nullptr);

    // BCP 47 tags; absent until the first load has ended, never cleared afterwards.
    const std::optional<QSet<QString>>& appleSprachen() const { return m_appleSprachen; }
    bool laeuft() const { return m_laeuft; }

    // Starts the one load of the supported languages; returns at once. Does nothing once loaded
    // or while a load runs.
    void laden();

    // The current language, "de-DE", "en-US", then the other supported languages by display name.
    QStringList angebot() const;

    // The German display name of a tag, whatever the session's locale: ICU's name of the whole
    // tag, else of its language, else the tag.
    static QString sprachName(const QString& tag);

Q_SIGNALS:
    void appleSprachenGeaendert();

private:
    std::optional<QSet<QString>> m_appleSprachen;
    bool m_laeuft = false;
};
