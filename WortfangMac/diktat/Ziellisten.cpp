/*
 * Keeps three fixed lists of lower-case app ids and the test that looks an id up in one of them. A
 * caller passes a list to `aufListe` together with the id of the program in question. The lists do
 * not change after they are built, so the same id gets the same answer for the whole run.
 */
#include "diktat/Ziellisten.h"

namespace Ziellisten {

// Built at the first call and kept until the program ends, so callers can hold the reference.
// Entries must be in lower case: `aufListe` lowers only the id.
const QStringList& terminals()
{
    static const QStringList liste{
        QStringLiteral("com.apple.terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("dev.warp.warp"),
        QStringLiteral("com.github.wez.wezterm"),
        // Linux
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("yakuake"),
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("org.alacritty"),
        QStringLiteral("ghostty"),
        QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("com.raggesilver.blackbox"),
        QStringLiteral("guake"),
        QStringLiteral("terminology"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st-256color"),
    };
    return liste;
}

// Both entries stand in `terminals()` too, so such an id matches either list. "uxterm" needs its
// own entry because it does not begin with "xterm".
const QStringList& ohneAblagetasten()
{
    static const QStringList liste{QStringLiteral("xterm"), QStringLiteral("uxterm")};
    return liste;
}

const QStringList& panels()
{
    // An id that goes on without a separator needs its own entry: "com.agilebits.onepassword7" is
    // not caught by the entry before it, as "7" is neither "." nor "-".
    static const QStringList liste{
        QStringLiteral("com.apple.spotlight"),
        QStringLiteral("com.raycast.macos"),
        QStringLiteral("com.runningwithcrayons.alfred"),
        QStringLiteral("com.agilebits.onepassword"),
        QStringLiteral("com.agilebits.onepassword7"),
        QStringLiteral("com.1password"),
        QStringLiteral("com.apple.characterpaletteim"),
        QStringLiteral("com.openai.chat"),
        QStringLiteral("com.openai.codex"),
        // Linux
        QStringLiteral("org.kde.krunner"),
        QStringLiteral("krunner"),
        QStringLiteral("plasmashell"),
        QStringLiteral("org.kde.plasmashell"),
        QStringLiteral("gnome-shell"),
        QStringLiteral("ulauncher"),
        QStringLiteral("albert"),
        QStringLiteral("rofi"),
        QStringLiteral("wofi"),
        QStringLiteral("xfce4-appfinder"),
        QStringLiteral("1password"),
        QStringLiteral("org.keepassxc.keepassxc"),
        QStringLiteral("keepassxc"),
        QStringLiteral("org.gnome.characters"),
        QStringLiteral("gnome-characters"),
    };
    return liste;
}

bool aufListe(const std::optional<QString>& appID, const QStringList& liste)
{
    if (!appID || appID->isEmpty())
        return false;
    const QString klein = appID->toLower();
    for (const QString& eintrag : liste) {
        if (!klein.startsWith(eintrag))
            continue;
        // A short Linux id is a whole word: "st" is not "steam", "foot" not "football". What
        // follows a separator belongs to the same program ("org.gnome.terminal.desktop",
        // "com.1password.1password", "xterm-256color").
        if (klein.size() == eintrag.size())
            return true;
        // The id is longer than the entry here, so this index exists: "footclient" against "foot"
        // reads the "c" at index 4.
        const QChar danach = klein.at(eintrag.size());
        // Without a separator the search goes on, since a later entry may still fit, as
        // "footclient" does after "foot".
        if (danach == u'.' || danach == u'-')
            return true;
    }
    return false;
}

} // namespace Ziellisten
