#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ecs_test {

// What a command-line tool prints on standard output. Without exitCode the tool must finish
// with 0 (its standard error goes into the failure); with it, the caller judges the code.
inline QString toolOutput(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    if (exitCode != nullptr) {
        *exitCode = process.exitCode();
    } else {
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace ecs_test
