#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

struct Credentials {
    QString address;
    QString login;
    QString password;
};

struct WaterPost {
    std::wstring id;
    std::wstring name;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
};

struct WaterMark {
    int64_t time = 0; // seconds
    double level = 0.0;
};

struct WaterMarkInfo {
    std::wstring postId;
    int64_t reserved1 = 0;
    int64_t time = 0;
    int32_t reserved2 = 0;
    std::vector<WaterMark> marks; // newest last
};

enum WaterpostStatus : int {
    Connected = 0,
    Broken = 1,
    WrongParameters = 2,
    WrongAddress = 3,
    Timeout = 4,
    ConnectError = 5
};
