#include "diktat/MacZielstand.h"

#include "diktat/Bedienungshilfen.h"
#include "diktat/Zustellplattform.h"

template <>
QCoro::Task<std::optional<MacZielstand<MacAXIdentitaet>>>
MacZielstand<MacAXIdentitaet>::erfassenAsync(std::optional<MacZielApp> app, MacZielLesezweck zweck)
{
    if (!app)
        co_return std::nullopt;
    Bedienungshilfen& hilfen = *Zustellplattform::aktuell().bedienungshilfen;
    co_return co_await hilfen.feldErfassen(*app, zweck);
}
