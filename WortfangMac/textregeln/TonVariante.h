#pragma once

#include <QtGlobal>

// The five registers of the on-device tone stage, in the order that indexes its prompts and
// example lists: formal, per Sie, per du, short, matter-of-fact. A style sentence maps to one of
// them (`StilVorgabe::appleVoreinstellung`); the tone stage and its verdict live in politur/.
namespace TonStufe2 {

enum class Variante : quint8 { foermlich, perSie, perDu, kurz, sachlich };

} // namespace TonStufe2
