#pragma once

#include "grund/Feierabend.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// Gives each test process its own empty XDG folders, so no test reads or writes the user's real
// settings, log or data, and parallel tests do not see each other's files.
class TestOrdner {
public:
    TestOrdner();
    QString pfad() const { return m_ordner.path(); }

private:
    QTemporaryDir m_ordner;
};

// Runs the test object, then ends what still waits, as the program does once its loop has ended:
// a task a test left waiting is then finished, not left behind as a leak.
inline int testLaufen(QObject& test, int argc, char** argv)
{
    const int ausgang = QTest::qExec(&test, argc, argv);
    Feierabend::ausrufen();
    return ausgang;
}

#define WORTFANG_TEST_MAIN_MIT(AppTyp, Klasse)                                                                         \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TestOrdner ordner;                                                                                             \
        AppTyp app(argc, argv);                                                                                        \
        Klasse test;                                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return testLaufen(test, argc, argv);                                                                           \
    }

// For units without a display.
#define WORTFANG_TEST_MAIN(Klasse) WORTFANG_TEST_MAIN_MIT(QCoreApplication, Klasse)
// For units that need a QGuiApplication (include <QGuiApplication>) (clipboard, screens) or widgets (include
// <QApplication>); offscreen by default.
#define WORTFANG_TEST_GUI_MAIN(Klasse) WORTFANG_TEST_MAIN_MIT(QGuiApplication, Klasse)
#define WORTFANG_TEST_WIDGET_MAIN(Klasse) WORTFANG_TEST_MAIN_MIT(QApplication, Klasse)
