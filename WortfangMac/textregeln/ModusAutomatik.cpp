/*
 * Turns the id of the receiving application, and for a browser its window title, into a category,
 * and the category into a dictation mode. kategorie tries the app tables first and turns to
 * browserKategorie for a browser with a title; modus then names the mode, or returns nothing to
 * leave the current one. Neither reads the two switches, so the caller has to ask istAktiv and
 * browserAktiv beforehand. App ids are compared without regard to case, whereas the title sets
 * must hold lower-case text.
 */
#include "textregeln/ModusAutomatik.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

struct KategorieText {
    ModusAutomatik::Kategorie kategorie;
    const char16_t* text;
};

// kennung and kategorieAus both read this table, so a text written by one is understood by the
// other. After a change here, kategorieAus returns nothing for values stored with the old text.
constexpr std::array<KategorieText, 5> kategorieTexte{{
    {ModusAutomatik::Kategorie::mail, u"mail"},
    {ModusAutomatik::Kategorie::messenger, u"messenger"},
    {ModusAutomatik::Kategorie::notiz, u"notiz"},
    {ModusAutomatik::Kategorie::ki, u"ki"},
    {ModusAutomatik::Kategorie::sonst, u"sonst"},
}};

} // namespace

QString ModusAutomatik::kennung(Kategorie kategorie)
{
    for (const KategorieText& k : kategorieTexte) {
        if (k.kategorie == kategorie)
            return QString::fromUtf16(k.text);
    }
    return u"sonst"_s;
}

std::optional<ModusAutomatik::Kategorie> ModusAutomatik::kategorieAus(const QString& kennung)
{
    for (const KategorieText& k : kategorieTexte) {
        if (kennung == QStringView(k.text))
            return k.kategorie;
    }
    return std::nullopt;
}

// A new category has to be added here, in kategorieTexte and in modus, and the array size 5
// adjusted with it.
const std::array<ModusAutomatik::Kategorie, 5>& ModusAutomatik::alleKategorien()
{
    static const std::array<Kategorie, 5> alle{Kategorie::mail, Kategorie::messenger, Kategorie::notiz, Kategorie::ki,
                                               Kategorie::sonst};
    return alle;
}

// "dev.zed.Zed*" is lower-cased, loses its star and then matches "dev.zed.Zed-Preview" as well as
// "dev.zed.Zed". A star elsewhere in an entry is an ordinary character, and an empty list matches
// nothing.
bool ModusAutomatik::passt(const QString& bundleID, const QStringList& muster)
{
    const QString id = bundleID.toLower();
    for (const QString& eintrag : muster) {
        const QString klein = eintrag.toLower();
        if (klein.endsWith(u'*')) {
            if (id.startsWith(QStringView(klein).chopped(1)))
                return true;
        } else if (id == klein) {
            return true;
        }
    }
    return false;
}

// Each table: the macOS bundle identifiers (shared with stored settings), then the Linux app ids of the same programs
// or of their counterparts on the Linux desktop.

const QStringList& ModusAutomatik::mailApps()
{
    // An entry without a star must equal the whole id: "geary" does not cover "org.gnome.Geary",
    // so both are listed.
    static const QStringList liste{u"com.apple.mail"_s, u"com.microsoft.Outlook"_s, u"com.readdle.smartemail-Mac"_s,
                                   u"com.readdle.SparkDesktop*"_s, u"it.bloop.airmail*"_s,
                                   u"com.mimestream.Mimestream"_s, u"org.mozilla.thunderbird"_s, u"io.canarymail.mac"_s,
                                   u"ch.protonmail.desktop"_s, u"com.freron.MailMate"_s,
                                   // Linux
                                   u"thunderbird*"_s, u"net.thunderbird.Thunderbird"_s, u"org.mozilla.Thunderbird"_s,
                                   u"evolution"_s, u"org.gnome.Evolution"_s, u"geary"_s, u"org.gnome.Geary"_s,
                                   u"kmail"_s, u"org.kde.kmail2"_s, u"proton-mail"_s, u"me.proton.Mail"_s};
    return liste;
}

const QStringList& ModusAutomatik::messengerApps()
{
    static const QStringList liste{
        u"net.whatsapp.WhatsApp"_s, u"desktop.WhatsApp"_s, u"com.tinyspeck.slackmacgap"_s, u"ru.keepcoder.Telegram"_s,
        u"org.telegram.desktop"_s, u"org.whispersystems.signal-desktop"_s, u"com.apple.MobileSMS"_s,
        u"com.hnc.Discord"_s, u"com.microsoft.teams2"_s, u"com.microsoft.teams"_s, u"ch.threema*"_s,
        // Linux
        u"telegram-desktop"_s, u"telegramdesktop"_s, u"signal"_s, u"signal-desktop"_s, u"org.signal.Signal"_s,
        u"slack"_s, u"com.slack.Slack"_s, u"discord"_s, u"com.discordapp.Discord"_s, u"teams-for-linux"_s,
        u"com.github.IsmaelMartinez.teams_for_linux"_s, u"threema*"_s};
    return liste;
}

const QStringList& ModusAutomatik::notizApps()
{
    // "md.obsidian" is a complete id here, not a prefix, so "md.obsidian.Obsidian" needs its own
    // entry.
    static const QStringList liste{u"com.apple.Notes"_s, u"md.obsidian"_s, u"net.shinyfrog.bear*"_s, u"notion.id"_s,
                                   u"com.lukilabs.lukiapp"_s,
                                   // Linux
                                   u"obsidian"_s, u"md.obsidian.Obsidian"_s, u"org.gnome.Notes"_s, u"bijiben"_s};
    return liste;
}

const QStringList& ModusAutomatik::kiApps()
{
    // Short names such as "code" carry no star; as a prefix it would also claim unrelated programs
    // whose ids begin the same way, "codeblocks" for example.
    static const QStringList liste{
        u"com.apple.Terminal"_s, u"com.googlecode.iterm2"_s, u"com.mitchellh.ghostty"_s, u"dev.warp.Warp*"_s,
        u"com.github.wez.wezterm"_s, u"com.anthropic.claudefordesktop"_s, u"com.openai.chat"_s, u"com.openai.codex"_s,
        u"com.todesktop.230313mzl4w4u92"_s, u"com.microsoft.VSCode*"_s, u"dev.zed.Zed*"_s, u"com.apple.dt.Xcode"_s,
        // Linux: terminals
        u"gnome-terminal-server"_s, u"org.gnome.Terminal"_s, u"org.gnome.Console"_s, u"kgx"_s, u"konsole"_s,
        u"org.kde.konsole"_s, u"xterm"_s, u"kitty"_s, u"alacritty"_s, u"org.alacritty.Alacritty"_s, u"ghostty"_s,
        u"org.wezfurlong.wezterm"_s, u"warp"_s, u"tilix"_s, u"com.gexperts.Tilix"_s, u"xfce4-terminal"_s,
        u"terminator"_s,
        // Linux: code editors (VS Code, VSCodium, Zed, Cursor)
        u"code"_s, u"code-oss"_s, u"com.visualstudio.code*"_s, u"codium"_s, u"com.vscodium.codium"_s, u"zed"_s,
        u"cursor"_s};
    return liste;
}

const QStringList& ModusAutomatik::browserListe()
{
    // Not part of tabellen(), because a browser's id alone says nothing about the category;
    // kategorie consults this list last and only with a title. The stars take in release channels
    // such as "com.google.Chrome.beta".
    static const QStringList liste{
        u"com.google.Chrome*"_s, u"com.apple.Safari"_s, u"com.apple.SafariTechnologyPreview"_s,
        u"company.thebrowser.Browser"_s, u"company.thebrowser.dia"_s, u"com.microsoft.edgemac*"_s,
        u"org.mozilla.firefox"_s, u"org.mozilla.firefoxdeveloperedition"_s, u"org.mozilla.nightly"_s,
        u"com.brave.Browser*"_s, u"com.vivaldi.Vivaldi"_s, u"com.operasoftware.Opera*"_s, u"org.chromium.Chromium"_s,
        // Linux
        u"firefox*"_s, u"chromium*"_s, u"google-chrome*"_s, u"brave-browser*"_s, u"vivaldi*"_s, u"opera*"_s,
        u"com.opera.Opera"_s, u"microsoft-edge*"_s, u"com.microsoft.Edge*"_s};
    return liste;
}

namespace {

// The first table with a match wins, so the order settles an id that fits two. The pointers stay
// valid because they refer to the functions' static lists.
const QList<std::pair<ModusAutomatik::Kategorie, const QStringList*>>& tabellen()
{
    using K = ModusAutomatik::Kategorie;
    static const QList<std::pair<K, const QStringList*>> liste{
        {K::mail, &ModusAutomatik::mailApps()},
        {K::messenger, &ModusAutomatik::messengerApps()},
        {K::notiz, &ModusAutomatik::notizApps()},
        {K::ki, &ModusAutomatik::kiApps()},
    };
    return liste;
}

// Separate from mailTitel, because browserKategorie first checks these titles for calendar and
// Copilot pages.
const QSet<QString>& outlookTitel()
{
    static const QSet<QString> menge{u"outlook"_s, u"microsoft outlook"_s};
    return menge;
}

// Entries are compared with lower-cased title segments, so a capital letter in one would keep it
// from matching.
const QSet<QString>& mailTitel()
{
    static const QSet<QString> menge{
        u"gmail"_s,       u"gmx"_s,    u"gmx freemail"_s,   u"gmx mail"_s, u"icloud mail"_s,
        u"proton mail"_s, u"posteo"_s, u"posteo webmail"_s, u"web.de"_s,   u"web.de freemail"_s,
        u"web.de mail"_s};
    return menge;
}

const QSet<QString>& messengerTitel()
{
    static const QSet<QString> menge{u"whatsapp"_s, u"slack"_s, u"telegram"_s, u"telegram web"_s};
    return menge;
}

const QSet<QString>& kiTitel()
{
    static const QSet<QString> menge{u"chatgpt"_s, u"claude"_s, u"gemini"_s, u"google gemini"_s, u"perplexity"_s};
    return menge;
}

// Whole segments must be equal: "Claude Monet - Wikipedia" yields "claude monet" and "wikipedia",
// and neither is in kiTitel.
bool einesIn(const QStringList& segmente, const QSet<QString>& menge)
{
    for (const QString& s : segmente) {
        if (menge.contains(s))
            return true;
    }
    return false;
}

} // namespace

ModusAutomatik::Kategorie ModusAutomatik::kategorie(const std::optional<QString>& bundleID,
                                                    const std::optional<QString>& browserTitel)
{
    if (!bundleID || bundleID->isEmpty())
        return Kategorie::sonst;
    for (const auto& [kategorie, tabelle] : tabellen()) {
        if (passt(*bundleID, *tabelle))
            return kategorie;
    }
    // A browser without a title falls through to `sonst`, as does an id that no list knows.
    if (browserTitel && passt(*bundleID, browserListe()))
        return browserKategorie(*browserTitel);
    return Kategorie::sonst;
}

// "(2) WhatsApp" loses its counter, becomes "whatsapp" and gives `messenger`; "Posteingang (3) –
// Gmail" gives the segments "posteingang" and "gmail", hence `mail`. The order of steps matters:
// removing a counter leaves extra blanks, and these must be collapsed before the separators, which
// expect exactly one blank on each side, can be found.
ModusAutomatik::Kategorie ModusAutomatik::browserKategorie(const QString& titel)
{
    static const Muster zaehler(uR"(\(\d+\+?\))"_s);
    const QString ohneZaehler = zaehler.ersetzenWoertlich(titel, u" "_s);

    QStringList woerter;
    QString wort;
    for (const QChar c : ohneZaehler) {
        // Title text is short; per unit is enough for the blank test of collapsing.
        if (Zeichenklassen::leerraum(c.unicode())) {
            if (!wort.isEmpty())
                woerter.append(std::exchange(wort, QString()));
        } else {
            wort += c;
        }
    }
    if (!wort.isEmpty())
        woerter.append(wort);
    QString zeile = woerter.join(u' ');

    // The blanks belong to the separators, so the hyphen in "E-Mail" does not split a title. All
    // five become the same control character, which leaves a single character to split at.
    for (const QStringView trenner : {u" - ", u" \u2013 ", u" \u2014 ", u" | ", u" \u00B7 "})
        zeile.replace(trenner.toString(), QString(QChar(0x1f)));
    QStringList segmente;
    for (const QStringView stueck : QStringView(zeile).tokenize(QChar(0x1f))) {
        const QString s = Schreibung::klein(Zeichenklassen::trimmen(stueck, Zeichenklassen::zeilenLeerraum));
        if (!s.isEmpty())
            segmente.append(s);
    }

    if (einesIn(segmente, outlookTitel())) {
        // "Kalender - Outlook" is not a mail page and goes on to the sets below, where it ends as
        // `sonst`. The words are searched inside the segments, so "kalenderansicht" counts too.
        const bool nichtPost = std::any_of(segmente.cbegin(), segmente.cend(), [](const QString& s) {
            return s.contains(u"kalender") || s.contains(u"calendar") || s.contains(u"copilot");
        });
        if (!nichtPost)
            return Kategorie::mail;
    }
    // The order of the sets decides, not the position in the title: "Slack - Gmail" is `mail`.
    if (einesIn(segmente, mailTitel()))
        return Kategorie::mail;
    if (einesIn(segmente, messengerTitel()))
        return Kategorie::messenger;
    if (einesIn(segmente, kiTitel()))
        return Kategorie::ki;
    return Kategorie::sonst;
}

std::optional<DictationMode> ModusAutomatik::modus(Kategorie kategorie, DictationMode aktuell)
{
    switch (kategorie) {
    case Kategorie::mail:
        return DictationMode(DictationMode::email);
    case Kategorie::messenger:
        return DictationMode(DictationMode::message);
    case Kategorie::notiz:
        return DictationMode(DictationMode::note);
    case Kategorie::ki:
        // Raw mode is kept for this category, while mail, messenger and note targets replace it
        // like any other mode.
        if (aktuell == DictationMode::raw)
            return std::nullopt;
        return DictationMode(DictationMode::aiPrompt);
    case Kategorie::sonst:
        return std::nullopt;
    }
    return std::nullopt;
}

bool ModusAutomatik::istAktiv(const UserDefaults& speicher)
{
    return Einstellung::modusAutomatikAus.gespeichert(speicher) != true;
}

bool ModusAutomatik::istAktiv()
{
    return istAktiv(Einstellung::speicher());
}

// Independent of istAktiv: this switch can be on while the automation is off, so a caller has to
// ask both.
bool ModusAutomatik::browserAktiv(const UserDefaults& speicher)
{
    return Einstellung::modusAutomatikBrowser.lesen(speicher);
}

bool ModusAutomatik::browserAktiv()
{
    return browserAktiv(Einstellung::speicher());
}

// Translated at each call and not cached, so the text follows the translators installed at that
// moment. The German words are the lookup keys; a changed word no longer finds its existing
// translation.
std::optional<QString> ModusAutomatik::quellenText(ModusWahl::Quelle quelle)
{
    switch (quelle) {
    case ModusWahl::Quelle::automatik:
        return QCoreApplication::translate("ModusAutomatik", "automatisch");
    case ModusWahl::Quelle::signalwort:
        return QCoreApplication::translate("ModusAutomatik", "per Stimme");
    case ModusWahl::Quelle::global:
    case ModusWahl::Quelle::manuell:
        return std::nullopt;
    }
    return std::nullopt;
}
