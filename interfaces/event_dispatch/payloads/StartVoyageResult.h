#pragma once

// Result of a route start carried by event 36: 0 started, 1..14 failure codes.
enum StartVoyageResult : int { VoyageStarted = 0 };
