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
    MacZielstand z = co_await hilfen.feldErfassen(*app, zweck);
    // The window system's own word on the window, which the accessibility bus may not give.
    z.aktivesFenster = app->fenster;
    co_return z;
}
