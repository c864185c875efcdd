#pragma once

#include "FakeSprachmodellServer.h"
#include "StandardLeeren.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/linux/LokalerModellServer.h"

#include <QTest>

#include <memory>

// A scripted local model server on 127.0.0.1, set in the settings, checked and installed as the
// polish's model, with a clock that moves only when told. `aufbauen` before each case gives fresh
// ones; it is true once the server counts as available.
struct LokalesModellPruefstand {
    TestUhr uhr;
    std::unique_ptr<FakeSprachmodellServer> fake;
    std::unique_ptr<LokalerModellServer> modell;
    std::unique_ptr<LocalPolishService::ModellErsatz> ersatz;

    void abbauen()
    {
        ersatz.reset();
        modell.reset();
        fake.reset();
        standardLeeren();
    }

    bool aufbauen()
    {
        abbauen();
        fake = std::make_unique<FakeSprachmodellServer>();
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), fake->adresse());
        modell = std::make_unique<LokalerModellServer>(uhr);
        ersatz = std::make_unique<LocalPolishService::ModellErsatz>(*modell);
        return QTest::qWaitFor([this] { return modell->verfuegbarkeit() == Sprachmodell::Verfuegbarkeit::verfuegbar; },
                               5000);
    }
};
