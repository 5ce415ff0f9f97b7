#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ecs_test {

// RRT sentences read by tests/support/check_rrt.py, the tests' own reading of IEC 61162-1,
// apart from the library: framing, checksum, CR LF, length, printable ASCII, no unescaped
// reserved character. Fails the calling test on a fault; gives each sentence's decoded fields,
// the talker first. The test target defines ECS_RRT_CHECKER as the script's path.
inline std::vector<std::vector<std::string>> checkRrtSentences(const std::string& sentences)
{
    std::vector<std::vector<std::string>> out;
    QProcess checker;
    checker.start(QStringLiteral("python3"), {QStringLiteral(ECS_RRT_CHECKER)});
    EXPECT_TRUE(checker.waitForStarted());
    checker.write(sentences.data(), static_cast<qint64>(sentences.size()));
    checker.closeWriteChannel();
    EXPECT_TRUE(checker.waitForFinished(20000));
    const QByteArray output = checker.readAllStandardOutput();
    EXPECT_EQ(checker.exitCode(), 0) << output.toStdString() << checker.readAllStandardError().toStdString();
    for (const QJsonValue& sentence : QJsonDocument::fromJson(output).array()) {
        std::vector<std::string> fields;
        for (const QJsonValue& field : sentence.toArray()) {
            // The checker decodes escapes to ISO 8859-1 code points.
            fields.push_back(field.toString().toStdString());
        }
        out.push_back(std::move(fields));
    }
    return out;
}

} // namespace ecs_test
