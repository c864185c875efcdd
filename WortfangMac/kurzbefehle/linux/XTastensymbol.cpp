/*
 * Maps a Qt key to its X keysym in three steps: a table for the named keys, an offset for the
 * function keys, and the character code itself for printable Latin-1.
 */
#include "kurzbefehle/linux/XTastensymbol.h"

#include <QChar>

#include <X11/keysym.h>

#include <array>
#include <utility>

namespace {

// The size must match the entries: a larger one would compile and add pairs of zeros. Space is
// listed because the Latin-1 range below starts after 0x20.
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
    // Both sides number F1 to F35 without gaps, so Key_F5 gives XK_F1 + 4, which is XK_F5.
    if (t >= Qt::Key_F1 && t <= Qt::Key_F35)
        return XK_F1 + std::uint32_t(t - Qt::Key_F1);
    // Printable Latin-1: Qt names the upper-case letter, X the key by its lower-case symbol; the
    // other characters share their code in both.
    if ((t > 0x20 && t <= 0x7e) || (t >= 0xa0 && t <= 0xff))
        return QChar(t).toLower().unicode();
    // 0 is X's NoSymbol, so it cannot be mistaken for a key.
    return 0;
}

} // namespace XTastensymbol
