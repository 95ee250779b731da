// Entry point of the Qt Test executables: like the core's tests, each runs
// with its own empty HOME, program folder, settings store and XDG folders.
#pragma once

#include <QApplication>
#include <QtTest/QtTest>

#include "support/temp_env.hpp"

#define ORVEL_GUI_TEST_MAIN(TestClass)          \
    int main(int argc, char** argv) {           \
        orvel::test::IsolateEnvironment();      \
        QApplication app(argc, argv);           \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
