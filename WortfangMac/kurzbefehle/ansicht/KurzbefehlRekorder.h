#pragma once

#include <QKeySequenceEdit>

#include <optional>

class Kurzbefehle;
class QAction;
class QLineEdit;
class QMenu;

// The recorder of one named shortcut: shows its combination and records a new one only when the
// user asks for it, as desktop shortcut editors do. A click on the field, or Return, Enter or Space
// while it has the focus, starts a recording; the field then says "Neues Tastenkürzel drücken …".
// The focus alone records nothing: keys the idle field does not use (letters, Escape, Ctrl+W) go on
// to the window, Tab and Shift+Tab move on.
//
// While recording, the first key with Ctrl, Alt or Super (or a key that types nothing, such as F8)
// ends it: stored at once unless another of the six names holds it or this display cannot hold it
// (a trial grab before the old one is given up). A key pressed with AltGr, a keypad key other than
// Enter, a key that types, bare or with Shift alone, a combination already taken, a key the display
// cannot hold (also one whose grab would take other keys than the ones pressed) and a combination
// another program holds are refused with a short message (`meldung`), and the recording goes on; a
// key's auto-repeat is no new try. Escape alone ends it and keeps the old shortcut; Backspace or
// Delete alone removes the shortcut, as the clear button does. Leaving the field (Tab, a click
// elsewhere, another window) ends it too and keeps the old one. Only while recording are the global
// shortcuts let go and the keyboard grabbed, so the keys reach the field, also those another
// program holds.
//
// The way back to a name's default (so the cancel key's Escape, which a recording cannot take, stays
// reachable): the field's trailing button while the shortcut differs from its default, and its
// context menu (right click, the Menu key or Shift+F10), which can also record and remove. A default
// another name or another program holds is refused as a recorded one is. The menu leaves a running
// recording running, and its prompt in the field.
//
// The field is at least as wide as its whole text and the recording prompt. Main thread.
class KurzbefehlRekorder : public QKeySequenceEdit {
    Q_OBJECT
public:
    KurzbefehlRekorder(const QString& name, Kurzbefehle& kurzbefehle, QWidget* parent = nullptr);
    explicit KurzbefehlRekorder(const QString& name, QWidget* parent = nullptr);
    ~KurzbefehlRekorder() override;

    QString name() const { return m_name; }
    bool nimmtAuf() const { return m_nimmtAuf; }
    // Why the last key was refused; empty when there is nothing to say. The window shows it under
    // the field's row. That another name holds the combination is said only while it does.
    const QString& meldung() const { return m_meldung; }

    // The same as the click, the keys and the menu.
    void aufnahmeStarten();
    void vorgabeWiederherstellen();
    void entfernen();

    // What the field shows, for tests: the combination's text, or while recording the held
    // modifiers; empty while the prompt (or "Kein Tastenkürzel") stands there.
    QString feldText() const;
    QString platzhalter() const;
    QLineEdit* feld() const { return m_feld; }
    // The way back to the default: the menu's entry and the field's trailing button.
    QAction* vorgabeAktion() const { return m_vorgabe; }
    QAction* vorgabeKnopf() const { return m_vorgabeKnopf; }
    QAction* entfernenAktion() const { return m_entfernen; }
    QMenu* kontextmenue() const { return m_menue; }

    static QString aufnahmeText();
    static QString leerText();

Q_SIGNALS:
    // The stored shortcut of the name was changed here.
    void kuerzelGeaendert();
    void aufnahmeGeaendert(bool nimmtAuf);
    void meldungGeaendert(const QString& meldung);

protected:
    bool event(QEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void contextMenuEvent(QContextMenuEvent* ereignis) override;
    void focusOutEvent(QFocusEvent* ereignis) override;

private:
    bool tasteImLeerlauf(QKeyEvent* taste);
    void tasteBeiAufnahme(QKeyEvent* taste);
    void aufnahmeBeenden();
    void uebernehmen(std::optional<QKeyCombination> neu);
    void anzeigen();
    void textSetzen(const QString& text, const QString& platzhalter);
    // `vergeben`: the combination another name holds, when that is the message.
    void meldungSetzen(const QString& meldung, std::optional<QKeyCombination> vergeben = std::nullopt);
    void vergebenNachpruefen();
    void eintraegeAnzeigen();
    void beschreibungSetzen();
    void menueZeigen(const QPoint& globalerOrt);
    void breiteAnpassen();

    QString m_name;
    Kurzbefehle& m_kurzbefehle;
    QLineEdit* m_feld = nullptr;
    QAction* m_aufnehmen = nullptr;
    QAction* m_vorgabe = nullptr;
    QAction* m_vorgabeKnopf = nullptr;
    QAction* m_entfernen = nullptr;
    QMenu* m_menue = nullptr;
    QString m_meldung;
    std::optional<QKeyCombination> m_vergeben;
    bool m_nimmtAuf = false;
    bool m_pausiert = false;
    // Set while this class writes the field, whose emptying would otherwise read as the clear button.
    bool m_schreibt = false;
};
