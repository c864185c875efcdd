#pragma once

#include "grund/EigenerModus.h"

#include <QList>

namespace EigeneModi {

// `EigenerModus::schreiben` on the standard store, then removes the keys of deleted modes and
// refreshes the settings mirror.
void speichern(const QList<EigenerModus>& modi);

} // namespace EigeneModi
