#pragma once

namespace velmora::logger {
enum LogSeverity : int { TRACE = 0, DEBUG = 1, INFO = 2, WARNING = 3, ERROR = 4, FATAL = 5, ALERT = 6 };
}
