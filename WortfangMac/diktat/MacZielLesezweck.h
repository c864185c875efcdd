#pragma once

// Why a target is captured, and so how much of it is read.
enum class MacZielLesezweck {
    identitaet,  // only which field it is; no text
    diktatStart, // also the text before the caret
    bearbeitung, // also the selected text
};
