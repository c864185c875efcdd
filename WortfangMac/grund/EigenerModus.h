#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// A custom mode of the user: a name, an extra instruction sentence and the built-in mode it
// refines. Stored as a JSON array under "eigene_modi_v1"; at most three are shown.
struct EigenerModus {
    QString id;
    QString name;
    QString satz;
    QString grundlage;

    friend bool operator==(const EigenerModus&, const EigenerModus&) = default;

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
    // The stored list as decoded, neither normalised nor cut; empty on any failure.
    static QList<EigenerModus> roh(const UserDefaults* speicher);
    static QList<EigenerModus> ueberzaehlige(const UserDefaults* speicher);
    // Writes the list (keeping stored entries beyond the third), removes the keys of deleted
    // modes and refreshes the settings mirror.
    static void speichern(const QList<EigenerModus>& modi);

    // Names compare by this key: trimmed, NFC, upper-cased without locale ("ß" -> "SS").
    static QString vergleichsschluessel(const QString& name);
    // Compact JSON with the keys in the order id, name, satz, grundlage.
    static QByteArray alsJson(const QList<EigenerModus>& modi);
    static std::optional<QList<EigenerModus>> ausJson(const QByteArray& json);
};
