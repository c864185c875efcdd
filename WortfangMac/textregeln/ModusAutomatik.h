#pragma once

#include "grund/DictationMode.h"
#include "textregeln/ModusWahl.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class UserDefaults;

// Picks the dictation mode from the application that will receive the text: mail programs get the
// e-mail mode, messengers the chat mode, note programs the note mode, terminals, code editors and
// AI chat programs the AI-prompt mode. In a browser the window title can decide, when the user
// allows it. Pure functions over constant tables; the two switches are read at every call.
//
// Application ids are the macOS bundle identifiers (shared with stored settings) and the Linux app ids of the
// same programs (GTK application id, KDE desktop file, Flatpak id or WM_CLASS class in lower case).
// Matching ignores case; an entry ending in "*" matches every id that begins with the text before it.
namespace ModusAutomatik {

enum class Kategorie { mail, messenger, notiz, ki, sonst };

// The stored texts "mail", "messenger", "notiz", "ki", "sonst".
QString kennung(Kategorie kategorie);
std::optional<Kategorie> kategorieAus(const QString& kennung);
const std::array<Kategorie, 5>& alleKategorien();

// Whether the id matches one of the entries (case-insensitive; "prefix*" entries match by prefix).
bool passt(const QString& bundleID, const QStringList& muster);

// The tables, in the order they are consulted.
const QStringList& mailApps();
const QStringList& messengerApps();
const QStringList& notizApps();
const QStringList& kiApps();
// Browsers: the thirteen macOS entries in their order, then the Linux ids. Text
// insertion and the edit mode use the same list.
const QStringList& browserListe();

// The category of a target; pass a title only when the automation and browser detection are on
// and the title could be read. No id or an empty one gives `sonst`.
Kategorie kategorie(const std::optional<QString>& bundleID, const std::optional<QString>& browserTitel);
// The category from a browser window's title; never `notiz`.
Kategorie browserKategorie(const QString& titel);

// The mode the automation chooses for a category, or none when the global mode stays.
std::optional<DictationMode> modus(Kategorie kategorie, DictationMode aktuell);

// "modusAutomatikAus": off only when it holds the Boolean true (missing or another type: on).
bool istAktiv();
bool istAktiv(const UserDefaults& speicher);
// "modusAutomatikBrowser": on only when it holds the Boolean true (missing or another type: off).
bool browserAktiv();
bool browserAktiv(const UserDefaults& speicher);

// Where a run's mode came from, as the menu and the overlay name it: "automatisch", "per Stimme";
// none for the global mode and a manual pick.
std::optional<QString> quellenText(ModusWahl::Quelle quelle);

} // namespace ModusAutomatik
