#include "politur/LocalPolishService.h"

#include <QCoreApplication>

namespace LocalPolishService {

std::optional<QString> nichtVerfuegbarGrund()
{
    // No local model server is connected in this build yet.
    return QCoreApplication::translate("LocalPolishService", "Lokales Sprachmodell nicht eingerichtet");
}

bool istVerfuegbar()
{
    return !nichtVerfuegbarGrund().has_value();
}

} // namespace LocalPolishService
