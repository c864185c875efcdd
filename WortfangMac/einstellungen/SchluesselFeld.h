#pragma once

#include "einstellungen/Anbindungen.h"
#include "grund/Abbruch.h"
#include "grund/Keychain.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The field for the user's own cloud key and its "Sichern & testen": what is typed, the result of
// the last save and test, whether a test runs. A key the secret store would not hold as it is, or
// whose prefix names no provider, is refused: nothing is stored and the stored key stays as it
// was, so the field's message and the key row never disagree. A key that passes is stored
// (trimmed), announced to every view, and tested with its provider. The settings' "Erkennung" tab
// and the onboarding each keep one. Main thread.
//
// The field stands for the key it showed: the stored one when it was made, one stored since by
// another field (it follows that one while nothing of the user's own is typed in it), or the one it
// stored itself. An empty field removes the stored key only where the field is made for that
// (`Leer::entfernt`), and only the key it showed: the keychain is read again first, and a key it
// never showed (stored meanwhile elsewhere, or hidden by a locked keychain) is put into the field
// instead of being removed. The older polish account goes with it only where it held that same
// key. Where an empty field may never remove (`Leer::behaelt`, the set-up window), it takes the
// stored key instead.
class SchluesselFeld : public QObject {
    Q_OBJECT
public:
    using Pruefer = std::function<QCoro::Task<SchluesselPruefung>(QString schluessel)>;
    enum class Leer { entfernt, behaelt };

    explicit SchluesselFeld(Pruefer pruefen, Leer leer = Leer::entfernt, QObject* parent = nullptr);
    ~SchluesselFeld() override;

    const QString& text() const { return m_text; }
    const std::optional<QString>& ergebnis() const { return m_ergebnis; }
    bool ok() const { return m_ok; }
    bool laeuft() const { return m_laeuft; }
    // The keychain is being written or read for a save: it may be waiting for its password.
    bool wartetAufSchluesselbund() const { return m_wartet; }
    // The keychain could not say what it holds when the field was made (locked, gone, silent).
    bool gespeichertUnbekannt() const { return m_gespeichertUnbekannt; }
    // The stored key's last test did not pass (refused, limited, or not checked for want of an
    // answer); holds until another key is stored, whatever is typed meanwhile.
    bool nichtBestanden() const { return m_nichtBestanden; }

    // Shows the stored key without counting as an edit, as the keychain answered when the field was
    // made. While the keychain could not say, the field stays empty.
    void gespeichertZeigen(const Keychain::Abfrage& gespeichert);
    // Every edit hides the last result.
    void eingabeGeaendert(const QString& text);
    // True when the key was stored (then it is tested); false when it was refused.
    QCoro::Task<bool> sichernUndTesten();

    // The result line: the provider's message with the key's last four characters.
    static QString ergebnisText(const QString& meldung, int art, const QString& schluessel);

Q_SIGNALS:
    void geaendert();

private:
    // What an empty field comes to: the accounts to remove, or the message why none is.
    struct Leerung {
        std::optional<QString> meldung;
        QStringList konten;
    };
    QCoro::Task<Leerung> leeresFeldKlaeren();
    QCoro::Task<> gespeichertNachfuehren();
    void setWartet(bool wartet);

    Pruefer m_pruefen;
    Leer m_leer;
    QString m_text;
    std::optional<QString> m_ergebnis;
    bool m_ok = false;
    bool m_laeuft = false;
    bool m_wartet = false;
    bool m_nichtBestanden = false;
    bool m_gespeichertUnbekannt = false;
    // The stored key the field stands for; none for none stored (or none known).
    std::optional<QString> m_gezeigt;
    bool m_sendetSelbst = false;
    Abbruch m_lebensdauer;
};
