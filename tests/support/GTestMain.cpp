#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests of one area share an executable (ecs_add_test's PART_OF); a ctest entry runs one
// part of it, named with --ecs_part=<name> --ecs_part_sources=<file>,<file>... Only the tests
// defined in those files run, as when the part was an executable of its own. A process the
// tests start from their own executable inherits the part through the environment.
constexpr const char* kPartOption = "--ecs_part=";
constexpr const char* kPartSourcesOption = "--ecs_part_sources=";
constexpr const char* kPartVariable = "ECS_TEST_PART";
constexpr const char* kPartSourcesVariable = "ECS_TEST_PART_SOURCES";

// Removes `--option=value` from the arguments and returns the value, or nullptr.
const char* takeOption(int& argc, char** argv, const char* option)
{
    const char* value = nullptr;
    const size_t length = std::strlen(option);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, length) == 0) {
            value = argv[i] + length;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return value;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// GoogleTest's glob: '*' any string, '?' any character.
bool matchesPattern(const char* pattern, const char* name)
{
    if (*pattern == '\0') {
        return *name == '\0';
    }
    if (*pattern == '*') {
        return matchesPattern(pattern + 1, name) || (*name != '\0' && matchesPattern(pattern, name + 1));
    }
    return *name != '\0' && (*pattern == '?' || *pattern == *name) && matchesPattern(pattern + 1, name + 1);
}

bool matchesAny(const std::vector<std::string>& patterns, const std::string& name)
{
    for (const auto& pattern : patterns) {
        if (matchesPattern(pattern.c_str(), name.c_str())) {
            return true;
        }
    }
    return false;
}

// GoogleTest's filter: positive patterns, then optionally '-' and negative ones, ':'-separated.
bool matchesFilter(const std::string& filter, const std::string& name)
{
    const size_t dash = filter.find('-');
    const std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    const auto positives = split(positive, ':');
    if (!positives.empty() && !matchesAny(positives, name)) {
        return false;
    }
    return !matchesAny(split(negative, ':'), name);
}

bool definedIn(const char* file, const std::vector<std::string>& sources)
{
    if (file == nullptr) {
        return false;
    }
    const std::string path(file);
    for (const auto& source : sources) {
        if (path == source) {
            return true;
        }
        if (path.size() > source.size() && path.compare(path.size() - source.size(), source.size(), source) == 0 &&
            path[path.size() - source.size() - 1] == '/') {
            return true;
        }
    }
    return false;
}

// Narrows the run to the part's tests: the filter becomes the list of the part's tests that the
// given filter selects. Answers how many that is.
int selectPart(const std::vector<std::string>& sources)
{
    const std::string given = GTEST_FLAG_GET(filter);
    std::string selected;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto* test = suite->GetTestInfo(j);
            const std::string name = std::string(test->test_suite_name()) + "." + test->name();
            if (definedIn(test->file(), sources) && matchesFilter(given, name)) {
                selected += (selected.empty() ? "" : ":") + name;
            }
        }
    }
    GTEST_FLAG_SET(filter, selected.empty() ? std::string("-*") : selected);
    return selected.empty() ? 0 : static_cast<int>(std::count(selected.begin(), selected.end(), ':')) + 1;
}

} // namespace

// One QApplication for the whole run, so tests can use timers, queued signals and QML.
int main(int argc, char** argv)
{
    const char* part = takeOption(argc, argv, kPartOption);
    const char* partSources = takeOption(argc, argv, kPartSourcesOption);
    if (part != nullptr && partSources != nullptr) {
        setenv(kPartVariable, part, 1);
        setenv(kPartSourcesVariable, partSources, 1);
    } else {
        part = std::getenv(kPartVariable);
        partSources = std::getenv(kPartSourcesVariable);
    }
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (part != nullptr && partSources != nullptr) {
        QCoreApplication::setApplicationName(QString::fromUtf8(part));
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (part != nullptr && partSources != nullptr) {
        const bool narrowed = GTEST_FLAG_GET(filter) != "*";
        // A part whose files define no test the executable knows (a file left out of the group,
        // a name that does not match) would pass having run nothing.
        if (selectPart(split(partSources, ',')) == 0 && !narrowed) {
            std::fprintf(stderr, "no test of %s is defined in %s\n", part, partSources);
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
