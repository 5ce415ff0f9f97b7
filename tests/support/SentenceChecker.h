#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ecs_test {

// The tests' own reading of IEC 61162-1, apart from the library's: every sentence of `text`
// (one or several, each ending in CR LF) starts with "$" or "!", carries only printable
// characters, has the XOR checksum in two upper-case hex digits, at most 82 characters and the
// field count of its formatter. Fails the calling test and returns the sentences' fields.
inline std::vector<std::vector<std::string>> checkSentences(const std::string& text)
{
    static const std::map<std::string, size_t> fieldCounts = {
        {"EVE", 4}, {"VSD", 10}, {"SSD", 9}, {"ABM", 9}, {"BBM", 8}, {"ALF", 14}, {"ALC", 6}, {"RRT", 7}};
    std::vector<std::vector<std::string>> all;
    EXPECT_FALSE(text.empty());
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "no CR LF after " << text.substr(start);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        EXPECT_LE(line.size() + 2, 82u) << line;
        EXPECT_TRUE(!line.empty() && (line[0] == '$' || line[0] == '!')) << line;
        const size_t star = line.rfind('*');
        EXPECT_EQ(star + 3, line.size()) << line;
        if (line.empty() || star == std::string::npos || star + 3 != line.size()) {
            continue;
        }
        unsigned char sum = 0;
        for (size_t i = 1; i < star; ++i) {
            const char c = line[i];
            EXPECT_TRUE(c >= 0x20 && c < 0x7f && c != '$' && c != '!' && c != '*' && c != '\\' && c != '~')
                << "character " << int(c) << " in " << line;
            sum ^= static_cast<unsigned char>(c);
        }
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        EXPECT_EQ(line.substr(star + 1), hex) << line;
        std::vector<std::string> fields;
        size_t from = 0;
        const std::string body = line.substr(0, star);
        while (true) {
            const size_t comma = body.find(',', from);
            fields.push_back(body.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
        const std::string formatter = fields[0].size() >= 6 ? fields[0].substr(3, 3) : std::string();
        const auto count = fieldCounts.find(formatter);
        EXPECT_NE(count, fieldCounts.end()) << "unknown formatter in " << line;
        if (count != fieldCounts.end()) {
            EXPECT_EQ(fields.size(), count->second) << line;
        }
        all.push_back(std::move(fields));
    }
    return all;
}

} // namespace ecs_test
