#pragma once

namespace platform {
// The radars the stand-in starts with: one of each panel family (Demo, RPU, TALVO, Asterix240)
// and the entry for all radars, keyed by radar id as text.
extern const char* const kRadarFixtureJson;
} // namespace platform
