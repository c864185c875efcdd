#pragma once

#include "TestMain.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark that drives the installed program: the test's own folders, an
// application object, and the bench of type `Bank` (the program, its desktop, the target) made
// once before the benchmarks run and ended before the application object. `bank` points to it
// meanwhile.
template <typename Bank>
int mitBankLaufen(int argc, char** argv, Bank*& bank)
{
    TestOrdner ordner;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Bank b;
        bank = &b;
        benchmark::RunSpecifiedBenchmarks();
        bank = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
