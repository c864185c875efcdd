#include "diktat/Ziellisten.h"

namespace Ziellisten {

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
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st-256color"),
    };
    return liste;
}

const QStringList& panels()
{
    static const QStringList liste{
        QStringLiteral("com.apple.spotlight"),
        QStringLiteral("com.raycast.macos"),
        QStringLiteral("com.runningwithcrayons.alfred"),
        QStringLiteral("com.agilebits.onepassword"),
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
    for (const QString& praefix : liste) {
        if (klein.startsWith(praefix))
            return true;
    }
    return false;
}

} // namespace Ziellisten
