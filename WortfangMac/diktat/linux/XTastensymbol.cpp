#include "diktat/linux/XTastensymbol.h"

#include <QChar>

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::uint32_t>, 22> sondertasten{{
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_ISO_Left_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_SysReq, XK_Sys_Req},
    {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Space, XK_space},
}};

} // namespace

namespace XTastensymbol {

std::uint32_t fuer(Qt::Key taste)
{
    const int t = int(taste);
    for (const auto& [qt, x] : sondertasten) {
        if (qt == t)
            return x;
    }
    if (t >= Qt::Key_F1 && t <= Qt::Key_F35)
        return XK_F1 + std::uint32_t(t - Qt::Key_F1);
    // A character: Qt names a letter by its capital, X the key by its small one, in every script
    // ("Alt+В" with the Russian layout is Cyrillic_ve).
    if (t > 0x20 && t <= 0x10ffff && !QChar::isSurrogate(char32_t(t)) && !(t >= 0x7f && t < 0xa0))
        return xkb_utf32_to_keysym(QChar::toLower(char32_t(t)));
    return 0;
}

char32_t zeichen(std::uint32_t symbol)
{
    // The function, keypad, dead and modifier keys: the keypad's digits name their character too,
    // but are keys of their own.
    if (symbol == 0 || (symbol >= 0xfe00 && symbol < 0x1000000))
        return 0;
    const char32_t z = xkb_keysym_to_utf32(symbol);
    if (z < 0x20 || (z >= 0x7f && z < 0xa0))
        return 0;
    return QChar::toLower(z);
}

} // namespace XTastensymbol
