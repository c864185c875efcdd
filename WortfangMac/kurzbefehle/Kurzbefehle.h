#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class TastenGreifer;
class UserDefaults;

// The named global shortcuts. Each name has a default combination; the user's own choice is kept
// in the settings under "KeyboardShortcuts_" and the name, as portable key-sequence text ("Alt+Space",
// "Meta+Ctrl+V"; Meta is the Super key), or false when the user removed the shortcut. A name is held
// (grabbed) while it has a key-down handler, is enabled and has a combination; changes of the stored
// shortcut, also by another process, take effect at once. Main thread, lives for the process.
class Kurzbefehle : public QObject {
    Q_OBJECT
public:
    Kurzbefehle(UserDefaults& speicher, TastenGreifer& greifer, QObject* parent = nullptr);
    ~Kurzbefehle() override;

    // The standard settings and the X11 grabs of the application.
    static Kurzbefehle& shared();

    // "diktat", "bearbeiten", "abbrechen", "modusWeiter", "letztesEinfuegen", "letztesKopieren".
    static const QStringList& namen();
    static std::optional<QKeyCombination> vorgabe(const QString& name);
    static QString speicherSchluessel(const QString& name);
    // Keeps Shift, Ctrl, Alt and Meta of the modifiers.
    static QKeyCombination bereinigt(QKeyCombination kombination);

    // The stored shortcut of a name, else its default; none when the user removed it.
    std::optional<QKeyCombination> kuerzel(const QString& name) const;
    // What a recorder stores; none removes the shortcut.
    void setzen(const QString& name, std::optional<QKeyCombination> kuerzel);

    // Runs `aktion` on every press of the name's combination while `kontext` lives. Several
    // handlers per name are allowed.
    void beiTasteGedrueckt(const QString& name, QObject* kontext, std::function<void()> aktion);
    // Disabled names keep their handlers and stored shortcuts; their keys go back to other programs.
    void deaktivieren(const QStringList& namen);
    void aktivieren(const QStringList& namen);
    bool istAktiviert(const QString& name) const;
    // The combination held for the name now.
    std::optional<QKeyCombination> gegriffen(const QString& name) const;
    // While paused nothing is held (a recorder needs the keys); the names keep their states.
    void pausieren(bool pause);
    bool istPausiert() const { return m_pausiert; }

    // The one display text of a shortcut, wherever one is shown: German key names once
    // `Tastennamen` is installed ("Strg+Alt+Leertaste", "Super+Strg+V").
    static QString beschreibung(QKeyCombination kombination);
    // The key sequence to show next to a menu item.
    std::optional<QKeySequence> menueKuerzel(const QString& name) const;

    TastenGreifer& greifer() { return m_greifer; }

Q_SIGNALS:
    // The stored shortcut of a name changed.
    void geaendert(const QString& name);

private:
    struct Handler {
        QPointer<QObject> kontext;
        std::function<void()> aktion;
    };
    struct Eintrag {
        QList<Handler> handler;
        bool aktiviert = true;
        std::optional<QKeyCombination> gegriffen;
        bool unlesbarGemeldet = false;
    };

    struct Gelesen {
        std::optional<QKeyCombination> kuerzel;
        bool unlesbar = false;
    };
    Gelesen lesen(const QString& name) const;
    void abgleichen(const QString& name);
    void gedrueckt(QKeyCombination kombination);
    void speicherGeaendert(const QString& schluessel);

    UserDefaults& m_speicher;
    TastenGreifer& m_greifer;
    QHash<QString, Eintrag> m_eintraege;
    bool m_pausiert = false;
};
