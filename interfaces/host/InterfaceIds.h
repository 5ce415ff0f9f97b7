#pragma once

// Interface ids of the console's modules. Compared as opaque strings: the markers and
// routes ids end in letters that are not hexadecimal digits.
namespace interface_ids {
constexpr const char* kApplication = "1feceb92-0680-11ed-9e7d-ffe5f92b68e5";
constexpr const char* kLogger = "0df9b510-10ad-11ec-b130-b7c7517dbf27";
constexpr const char* kEventDispatcher = "29d4cb72-10b1-11ec-8096-0f412cea498d";
constexpr const char* kChartEngine = "d5faa1b9-d1ab-47dc-befd-3ff47d5e6757";
constexpr const char* kApplicationSettings = "e7c98c2c-210e-11ec-9dbe-2fa4f3e3a666";
constexpr const char* kAlertManager = "579b454a-35a5-11ec-81ac-cf058ce6ce2d";
constexpr const char* kMarkers = "a3adfade-1adb-11ec-9631-af5a9cdf684m";
constexpr const char* kRoutes = "a3adfade-1adb-11ec-9631-af5a9cdf684q";
constexpr const char* kSensorManager = "aff4b074-7e92-11ec-a58d-0b53fe966ce3";
constexpr const char* kSynchronization = "6d263392-d78a-11ed-8bd4-bb7ad0bd52b1";
constexpr const char* kLogbook = "5c2a24f6-21db-11ec-870e-03438cd8312c";
constexpr const char* kNavtex = "0748f206-ac6f-4793-96fa-a94877a1d9e8";
constexpr const char* kRadar = "63bbd514-2d0d-11ed-98dc-432031f00fa4";
constexpr const char* kBridge = "b3c0d7e2-5a41-4f6e-9c2d-7e1f0a9b8c16";
} // namespace interface_ids
