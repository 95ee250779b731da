// Entry point of the Qt Test executables: like the core's tests, each runs
// with its own empty HOME, program folder, settings store and XDG folders,
// and its own runtime folder (Qt wants one, private to the user).
#pragma once

#include <QApplication>
#include <QFile>
#include <QtTest/QtTest>

#include "support/temp_env.hpp"

namespace orvel::test {
inline void IsolateQtRuntimeFolder() {
    const QString folder = QString::fromStdString(FreshFolder("runtime"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
}
}  // namespace orvel::test

#define ORVEL_GUI_TEST_MAIN(TestClass)          \
    int main(int argc, char** argv) {           \
        orvel::test::IsolateEnvironment();      \
        orvel::test::IsolateQtRuntimeFolder();  \
        QApplication app(argc, argv);           \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
