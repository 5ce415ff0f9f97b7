/*
 * Checks how the host judges its replay and scenario inputs before it starts work. Option parsing
 * and the source check are called directly and report through an error string. The corrupt
 * scenarios go through the real program in a process of its own, because exit status and error
 * output can be seen only from outside.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "host/HostOptions.h"
#include "host/ModuleHost.h"

namespace {

// Puts a program name in front, as in the argument list of a real start, so the tests write only
// the options themselves.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList result{"ecs-host"};
    for (const char* a : list) {
        result << a;
    }
    return result;
}

// Speed 0 is a valid value, distinct from a missing option, which gives 1.0. Negative numbers,
// words and "nan" must set the error. NaN needs care in a range check: every ordering comparison
// with it is false, so a test such as speed < 0 alone would let it pass.
TEST(HostOptions, ReplayAndItsSpeed)
{
    QString error;
    auto options = platform::ModuleHost::parseArguments(args({"--replay", "a.log", "--replay-speed", "0"}), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(options.replay, "a.log");
    EXPECT_EQ(options.replaySpeed, 0.0);
    options = platform::ModuleHost::parseArguments(args({"--replay", "a.log"}), &error);
    EXPECT_EQ(options.replaySpeed, 1.0);
    for (const char* bad : {"-1", "fast", "nan"}) {
        // Without this the message left by "-1" would also satisfy the check for "fast" and "nan".
        error.clear();
        platform::ModuleHost::parseArguments(args({"--replay-speed", bad}), &error);
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(HostSources, CheckedBeforeAnythingLoads)
{
    QTemporaryDir dir;
    platform::HostOptions options;
    options.scenario = QString(ECS_SOURCE_DIR) + "/platform/sensors/scenarios/tarnvik-approach.json";
    QString error;
    EXPECT_TRUE(platform::ModuleHost::checkSources(options, &error)) << error.toStdString();
    // The same scenario that just passed must now fail, because the module named "sensors" is left
    // out. Only this one entry differs between the two calls.
    options.without.insert("sensors");
    EXPECT_FALSE(platform::ModuleHost::checkSources(options, &error));
    // Resets the scenario and the left-out module together, so the replay file is the only thing
    // that can fail next.
    options = {};
    options.replay = dir.path() + "/missing.log";
    EXPECT_FALSE(platform::ModuleHost::checkSources(options, &error));
    EXPECT_TRUE(error.startsWith("replay " + options.replay + ": ")) << error.toStdString();
}

// A scenario that is not JSON, or holds a number no double can hold, ends the start with one
// line naming the file and exit status 2, before anything loads.
TEST(HostSources, CorruptScenarioEndsTheStartWithTwo)
{
    struct Case {
        const char* content;
        const char* message;
    };
    // The first text has a comma before a closing brace. In its third line the comma is column 26
    // and the brace column 28, hence "3:28". The second is well-formed JSON, but the largest
    // double is about 1.8e308, so 1e400 overflows.
    const Case cases[] = {
        {"{\n  \"start\": { \"lat\": 59.8, \"lon\": 10.7 },\n  \"legs\": [ { \"course\": 0, } ]\n}\n",
         "3:28: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"{\n  \"start\": { \"lat\": 1e400, \"lon\": 10.7 }\n}\n", "number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QTemporaryDir dir;
        const QString path = dir.path() + "/corrupt.json";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing writes out the buffered text; the child process has to find the whole file when
        // it starts.
        file.close();

        QProcess host;
        host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        host.start(ECS_HOST_PROGRAM, {"--config-root", dir.path() + "/root", "--scenario", path, "--quit-after", "0"});
        ASSERT_TRUE(host.waitForFinished(30000));
        // The exit code has a meaning only after a normal exit, so a crash has to be ruled out
        // first.
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 2);
        const QString out = QString::fromUtf8(host.readAllStandardError());
        // Qt may warn about the environment first; the host's own line is the last, and the
        // only one that names the scenario.
        const QStringList lines = out.trimmed().split('\n');
        // Trimming removes the final line break; otherwise the last piece of the split would be
        // empty and not the host's message.
        EXPECT_EQ(lines.last().toStdString(), ("scenario " + path + ": " + c.message).toStdString());
        EXPECT_EQ(out.count("scenario "), 1) << out.toStdString();
        // This is the text the GNU C++ runtime prints for an uncaught exception. The parser's
        // error has to be caught and turned into the one line above.
        EXPECT_FALSE(out.contains("terminate called")) << out.toStdString();
        // Nothing was loaded: no line of the host or the module.
        EXPECT_FALSE(out.contains("[Host]"));
    }
}

} // namespace
