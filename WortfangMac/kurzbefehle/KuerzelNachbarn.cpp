/*
 * Decides whether a running launcher probably answers the dictation shortcut too. carbon brings
 * the Qt combination into key code and modifier mask, chatgptKuerzel reads the stored ChatGPT
 * setting into the same form, and treffer compares the two for the running programs, falling back
 * on the factory default where no setting is known. No state is kept beyond constant tables built
 * on first use.
 */
#include "kurzbefehle/KuerzelNachbarn.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// tabelle copies this at its first call, so that call must not come from the initialisation of a
// global elsewhere, which may run before this string exists.
const QString chatgptKennung = QStringLiteral("com.openai.chat");

// Carbon virtual key codes of the US layout for the keys a shortcut is likely to use.
const QHash<int, quint32>& carbonCodes()
{
    // The codes follow key positions, not the alphabet or the digits, so 6 is 22 and 5 is 23. The
    // entry for Space has to equal leertaste, or istWerkslauncher would never match.
    static const QHash<int, quint32> codes{
        {Qt::Key_A, 0},        {Qt::Key_S, 1},          {Qt::Key_D, 2},
        {Qt::Key_F, 3},        {Qt::Key_H, 4},          {Qt::Key_G, 5},
        {Qt::Key_Z, 6},        {Qt::Key_X, 7},          {Qt::Key_C, 8},
        {Qt::Key_V, 9},        {Qt::Key_B, 11},         {Qt::Key_Q, 12},
        {Qt::Key_W, 13},       {Qt::Key_E, 14},         {Qt::Key_R, 15},
        {Qt::Key_Y, 16},       {Qt::Key_T, 17},         {Qt::Key_1, 18},
        {Qt::Key_2, 19},       {Qt::Key_3, 20},         {Qt::Key_4, 21},
        {Qt::Key_6, 22},       {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
        {Qt::Key_9, 25},       {Qt::Key_7, 26},         {Qt::Key_Minus, 27},
        {Qt::Key_8, 28},       {Qt::Key_0, 29},         {Qt::Key_BracketRight, 30},
        {Qt::Key_O, 31},       {Qt::Key_U, 32},         {Qt::Key_BracketLeft, 33},
        {Qt::Key_I, 34},       {Qt::Key_P, 35},         {Qt::Key_Return, 36},
        {Qt::Key_L, 37},       {Qt::Key_J, 38},         {Qt::Key_Apostrophe, 39},
        {Qt::Key_K, 40},       {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},
        {Qt::Key_Comma, 43},   {Qt::Key_Slash, 44},     {Qt::Key_N, 45},
        {Qt::Key_M, 46},       {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
        {Qt::Key_Space, 49},   {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53},  {Qt::Key_F5, 96},        {Qt::Key_F6, 97},
        {Qt::Key_F7, 98},      {Qt::Key_F3, 99},        {Qt::Key_F8, 100},
        {Qt::Key_F9, 101},     {Qt::Key_F11, 103},      {Qt::Key_F10, 109},
        {Qt::Key_F12, 111},    {Qt::Key_Home, 115},     {Qt::Key_PageUp, 116},
        {Qt::Key_Delete, 117}, {Qt::Key_F4, 118},       {Qt::Key_End, 119},
        {Qt::Key_F2, 120},     {Qt::Key_PageDown, 121}, {Qt::Key_F1, 122},
        {Qt::Key_Left, 123},   {Qt::Key_Right, 124},    {Qt::Key_Down, 125},
        {Qt::Key_Up, 126},
    };
    return codes;
}

// Option must be the only one of the four modifiers: Alt+Space gives 49 with 2048 and matches,
// Ctrl+Alt+Space gives 2048 + 4096 = 6144 and does not.
bool istWerkslauncher(const KuerzelNachbarn::CarbonKuerzel& k)
{
    return k.tastenCode == KuerzelNachbarn::leertaste &&
           (k.modifikatoren & KuerzelNachbarn::vergleichsMaske) == KuerzelNachbarn::wahl;
}

} // namespace

namespace KuerzelNachbarn {

const QList<Zeile>& tabelle()
{
    // The order matters: among running programs judged by factory default, treffer names the one
    // listed first.
    static const QList<Zeile> zeilen{
        {chatgptKennung, QStringLiteral("ChatGPT")},
        {QStringLiteral("com.raycast.macos"), QStringLiteral("Raycast")},
        {QStringLiteral("com.runningwithcrayons.Alfred"), QStringLiteral("Alfred")},
        {QStringLiteral("com.runningwithcrayons.Alfred-3"), QStringLiteral("Alfred")},
        // KDE's launcher answers Alt+Space from the factory.
        {QStringLiteral("org.kde.krunner"), QStringLiteral("KRunner")},
    };
    return zeilen;
}

const QSet<QString>& beobachteteApps()
{
    // Derived from the table, so a launcher added there is watched as well.
    static const QSet<QString> menge = [] {
        QSet<QString> m;
        for (const Zeile& z : tabelle())
            m.insert(z.kennung);
        return m;
    }();
    return menge;
}

std::optional<CarbonKuerzel> carbon(QKeyCombination kombination)
{
    const auto it = carbonCodes().constFind(int(kombination.key()));
    if (it == carbonCodes().cend())
        return std::nullopt;
    // Ctrl+Alt+Space becomes code 49 with mask 6144. Modifiers without a bit here, such as the
    // keypad one, are dropped.
    const Qt::KeyboardModifiers m = kombination.keyboardModifiers();
    quint32 maske = 0;
    if (m & Qt::MetaModifier)
        maske |= befehl;
    if (m & Qt::ShiftModifier)
        maske |= umschalt;
    if (m & Qt::AltModifier)
        maske |= wahl;
    if (m & Qt::ControlModifier)
        maske |= steuerung;
    return CarbonKuerzel{*it, maske};
}

QString chatgptSuite()
{
    return chatgptKennung;
}

QString chatgptSchluessel()
{
    return QStringLiteral("KeyboardShortcuts_toggleLauncher");
}

ChatGPTWert chatgptKuerzel(const std::optional<QVariant>& wert)
{
    if (!wert || !wert->isValid())
        return {};
    // true says nothing about which keys are set, so it counts as no information; only false means
    // switched off.
    if (wert->metaType().id() == QMetaType::Bool)
        return wert->toBool() ? ChatGPTWert{} : ChatGPTWert{ChatGPTWert::Art::aus, {}};
    if (wert->metaType().id() != QMetaType::QString)
        return {};
    const QJsonDocument dokument = QJsonDocument::fromJson(wert->toString().toUtf8());
    if (!dokument.isObject())
        return {};
    const QJsonValue code = dokument.object().value(QStringLiteral("carbonKeyCode"));
    const QJsonValue mods = dokument.object().value(QStringLiteral("carbonModifiers"));
    // A member that is absent or not a number leaves the setting unknown rather than half read.
    if (!code.isDouble() || !mods.isDouble())
        return {};
    // Key code 49 with modifiers 2048 thus reads as Alt+Space.
    return {ChatGPTWert::Art::kuerzel, CarbonKuerzel{quint32(code.toInteger()), quint32(mods.toInteger())}};
}

// A match with known settings returns at once, while a factory match is only remembered, so that a
// certain one further down would still win.
std::optional<Treffer> treffer(const std::optional<CarbonKuerzel>& diktat, const QStringList& laufend,
                               const ChatGPTWert& chatgpt)
{
    if (!diktat)
        return std::nullopt;
    std::optional<Treffer> kandidat;
    for (const Zeile& z : tabelle()) {
        if (!laufend.contains(z.kennung))
            continue;
        // A known setting overrules the factory default: if ChatGPT's shortcut is off or on other
        // keys, the row is skipped even when dictation uses Alt+Space.
        if (z.kennung == chatgptKennung && chatgpt.art != ChatGPTWert::Art::keineAngabe) {
            if (chatgpt.art == ChatGPTWert::Art::kuerzel && chatgpt.kuerzel.tastenCode == diktat->tastenCode &&
                (chatgpt.kuerzel.modifikatoren & vergleichsMaske) == (diktat->modifikatoren & vergleichsMaske))
                return Treffer{z.name, true};
            continue;
        }
        if (!kandidat && istWerkslauncher(*diktat))
            kandidat = Treffer{z.name, false};
    }
    return kandidat;
}

} // namespace KuerzelNachbarn
