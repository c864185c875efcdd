#pragma once

#include "kurzbefehle/TastenGreifer.h"

#include <QHash>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class UserDefaults;

// The named global shortcuts. Each name has a default combination; the user's own choice is kept
// in the settings under "KeyboardShortcuts_" and the name, as portable key-sequence text ("Alt+Space",
// "Meta+Ctrl+V"; Meta is the Super key), or false when the user removed the shortcut. A name is held
// (grabbed) while it has a key-down handler, is enabled and has a combination; changes of the stored
// shortcut, also by another process, take effect at once. A combination the display cannot hold
// stays asked for: a new keyboard layout may make it holdable, as another may take one held away.
// Main thread, lives for the process.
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
    // What a recorder stores; none removes the shortcut. False, and nothing stored, for a key whose
    // text would not read back as the same key (Qt writes a dead key as a lone surrogate).
    bool setzen(const QString& name, std::optional<QKeyCombination> kuerzel);

    // Runs `aktion` on every press of the name's combination while `kontext` lives. Several
    // handlers per name are allowed.
    void beiTasteGedrueckt(const QString& name, QObject* kontext, std::function<void()> aktion);
    // Disabled names keep their handlers and stored shortcuts; their keys go back to other programs.
    void deaktivieren(const QStringList& namen);
    void aktivieren(const QStringList& namen);
    bool istAktiviert(const QString& name) const;
    // The combination held for the name now.
    std::optional<QKeyCombination> gegriffen(const QString& name) const;
    // False while the name's shortcut is known not to work: at its last grab (or after the last
    // change of the keyboard layout) another program held it or this display could not hold it.
    // What was never tried (a disabled name) counts as holdable.
    bool haltbar(const QString& name) const;
    // While paused nothing is held (a recorder needs the keys); the names keep their states.
    void pausieren(bool pause);
    bool istPausiert() const { return m_pausiert; }
    // For the end of the program: every key is let go for good, and nothing takes one again (a
    // recorder that stops recording, a name enabled, the pause ending).
    void beenden();

    // The one display text of a shortcut, wherever one is shown: German key names once
    // `Tastennamen` is installed ("Strg+Alt+Leertaste", "Super+Strg+V").
    static QString beschreibung(QKeyCombination kombination);
    // The key sequence to show next to a menu item; none for a shortcut that does not work.
    std::optional<QKeySequence> menueKuerzel(const QString& name) const;

    // The action of a name as the settings and the tray menu call it ("Diktat starten/stoppen").
    static QString aktionsName(const QString& name);
    // Keys that type nothing (F1 to F35, Pause, Print, the media and launch keys): such a key may be
    // a shortcut on its own or with Shift. Every other key needs Ctrl, Alt or Super, or a global grab
    // would take it from every program (a letter, Escape, Return, an arrow key, and the keys that
    // compose what others type: the dead keys, Compose, AltGr and the input-method keys).
    static bool tipptNichts(Qt::Key taste);

    // Why a recorder refuses a combination for a name: pressed with AltGr, a keypad key other than
    // Enter (grabbed, it would be the main key of its symbol), without Ctrl, Alt or Super on a key
    // that types, already held by another of the six names (`anderer`, its stored shortcut or its
    // default), a key this display cannot hold (no key symbol for it in the program's own table, no
    // storable text, or a grab that would take other keys than the ones pressed), or a combination
    // another program holds. `text` is the short German message for the user.
    struct Einwand {
        enum class Grund { ohneSondertaste, vergeben, nichtHaltbar, fremdBelegt, mitAltGr, ziffernblock };
        Grund grund = Grund::ohneSondertaste;
        QString anderer;
        QString text() const;
        friend bool operator==(const Einwand&, const Einwand&) = default;
    };
    // For a combination the user pressed (with Qt's keypad modifier for a keypad key): the rules
    // above, then the trial grab (`probe`). With the press the combination was read from, the grab
    // must take exactly that press; without it (a press no display reported) only the trial grab
    // judges.
    std::optional<Einwand> einwand(const QString& name, QKeyCombination kombination,
                                   std::optional<TastenGreifer::Tastendruck> druck = std::nullopt) const;
    // For a name's default, which may be a bare key (Escape for "abbrechen"): only another name
    // holding it counts.
    std::optional<Einwand> vergebenAn(const QString& name, QKeyCombination kombination) const;
    // Whether this display can hold the combination: held for a moment and let go at once, so a
    // new shortcut is judged before the old one is given up. Without a display connection nothing
    // can be held or judged, and nothing is refused.
    std::optional<Einwand> probe(QKeyCombination kombination) const;

    TastenGreifer& greifer() { return m_greifer; }

Q_SIGNALS:
    // The stored shortcut of a name changed, or whether it works (`haltbar`, `gegriffen`) after a
    // change of the keyboard layout.
    void geaendert(const QString& name);
    // After a change of the keyboard map or of its active layout the name's shortcut is held again,
    // or can no longer be held (`haltbar`). Said before `geaendert`.
    void belegungGewechselt(const QString& name);

private:
    struct Handler {
        QPointer<QObject> kontext;
        std::function<void()> aktion;
    };
    struct Eintrag {
        QList<Handler> handler;
        bool aktiviert = true;
        // Asked of the grabber now, held or not.
        std::optional<QKeyCombination> angemeldet;
        // The grabber's last word on a combination of this name, kept while it is let go.
        std::optional<QKeyCombination> geprueft;
        TastenGreifer::Ergebnis befund = TastenGreifer::Ergebnis::gegriffen;
        bool unlesbarGemeldet = false;
    };

    struct Gelesen {
        std::optional<QKeyCombination> kuerzel;
        bool unlesbar = false;
    };
    Gelesen lesen(const QString& name) const;
    void abgleichen(const QString& name);
    void gedrueckt(QKeyCombination kombination);
    void standGeaendert(QKeyCombination kombination, TastenGreifer::Ergebnis stand);
    // Keeps a finding that differs from the name's last one, and logs it.
    void befundWechseln(Eintrag& e, const QString& name, QKeyCombination kombination, TastenGreifer::Ergebnis stand);
    void speicherGeaendert(const QString& schluessel);

    UserDefaults& m_speicher;
    TastenGreifer& m_greifer;
    QHash<QString, Eintrag> m_eintraege;
    bool m_pausiert = false;
    bool m_beendet = false;
};
