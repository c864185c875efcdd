#pragma once

#include <QRandomGenerator>
#include <QtGlobal>

// Cases drawn anew each run: the seed goes into the test's output, and WORTFANG_TESTSAAT repeats a
// run that failed.
inline QRandomGenerator testzufall(const char* wofuer)
{
    const quint32 saat = qEnvironmentVariableIsSet("WORTFANG_TESTSAAT")
                             ? quint32(qEnvironmentVariableIntValue("WORTFANG_TESTSAAT"))
                             : QRandomGenerator::global()->generate();
    qInfo("%s drawn with WORTFANG_TESTSAAT=%u", wofuer, saat);
    return QRandomGenerator(saat);
}
