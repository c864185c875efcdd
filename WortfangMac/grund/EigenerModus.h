#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// A custom mode of the user: a name, an extra instruction sentence and the built-in mode it
// refines. Stored as a JSON array under "eigene_modi_v1"; at most three are shown. Reading skips an
// element that is no readable mode instead of dropping the list; a stored value that does not read
// cleanly is copied aside under "eigene_modi_v1.unlesbar" before anything overwrites it.
struct EigenerModus {
    QString id;
    QString name;
    QString satz;
    QString grundlage;

    friend bool operator==(const EigenerModus&, const EigenerModus&) = default;

    static const QString schluessel;        // "eigene_modi_v1"
    static const QString sicherungsPraefix; // "eigene_modi_v1.unlesbar"

    static constexpr int maxSichtbar = 3;
    static constexpr int maxNamensLaenge = 10; // user-perceived characters

    // The custom modes shown: decoded, normalised against the built-in names, the first three.
    static QList<EigenerModus> alle(const UserDefaults* speicher);
    // The custom mode named by "eigener_modus_aktiv", or none.
    static std::optional<EigenerModus> aktiver(const UserDefaults* speicher);
    // Factory name and current name of each of the six built-in modes (12 texts).
    static QStringList werksModusNamen(const UserDefaults* speicher);
    static QString neuerName(const QStringList& vergeben);
    static QString eindeutigerName(const QString& name, const QStringList& vergeben);
    static QList<EigenerModus> bereinigt(const QList<EigenerModus>& modi, const QStringList& vergeben);
    // The stored bytes under "eigene_modi_v1" (data, or a text holding the JSON), undecoded.
    static std::optional<QByteArray> gespeicherteDaten(const UserDefaults& speicher);
    // The stored list as decoded, neither normalised nor cut; unreadable elements are left out.
    static QList<EigenerModus> roh(const UserDefaults* speicher);
    static QList<EigenerModus> ueberzaehlige(const UserDefaults* speicher);
    // Writes the list to "eigene_modi_v1": normalised within itself, followed by the stored entries
    // beyond the third whose id it does not hold, normalised against the built-in names. A stored
    // value that does not read cleanly is kept aside first. Nothing else is touched.
    static void schreiben(UserDefaults& speicher, const QList<EigenerModus>& modi);

    // The first `anzahl` user-perceived characters of a text.
    static QString ersteZeichen(const QString& text, int anzahl);
    // Names compare by this key: trimmed, NFC, upper-cased without locale ("ß" -> "SS").
    static QString vergleichsschluessel(const QString& name);
    // Compact JSON with the keys in the order id, name, satz, grundlage.
    static QByteArray alsJson(const QList<EigenerModus>& modi);
    struct Gelesen {
        QList<EigenerModus> modi;
        // Elements left out for want of a text "id" or "name"; -1 when the data is no JSON array.
        int uebersprungen = 0;
        bool vollstaendig() const { return uebersprungen == 0; }
    };
    static Gelesen dekodieren(const QByteArray& json);
    // The readable elements; none when the data is no JSON array.
    static std::optional<QList<EigenerModus>> ausJson(const QByteArray& json);
};
