#pragma once
// The platform log: info, warning and error lines to stderr, to a log file in the user
// data folder, and into a bounded in-memory record that tests and walkthroughs can read.
// Printed lines carry a time stamp (the file's with the date); the record keeps the bare text.

#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel : int { Info = 0, Warning = 1, Error = 2, None = 3 };

class Log {
public:
    template <class... Args>
    static void Info(const Args&... args) { Write(LogLevel::Info, Concat(args...)); }
    template <class... Args>
    static void Warning(const Args&... args) { Write(LogLevel::Warning, Concat(args...)); }
    template <class... Args>
    static void Error(const Args&... args) { Write(LogLevel::Error, Concat(args...)); }

    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are not printed to stderr (they still reach the file and record).
    static void SetConsoleLevel(LogLevel level);
    static LogLevel ConsoleLevel();
    static bool ParseLevel(std::string_view name, LogLevel& out);

    // Opens (appends to) the log file; an unwritable path is reported once and ignored.
    static bool OpenFile(const std::string& path);
    static void CloseFile();

    // The in-memory record keeps the most recent lines.
    static bool Contains(std::string_view text);
    static int CountContaining(std::string_view text);
    static std::deque<std::string> RecentLines();
    static void ClearRecord();
    static int ErrorCount();

    // Text from outside (a path, a stored key) as a log line may show it: control characters
    // become '?', so no input can break or forge a line.
    static std::string Printable(std::string_view text);

    template <class... Args>
    static std::string Concat(const Args&... args)
    {
        if constexpr (sizeof...(Args) == 1 && (std::is_convertible_v<Args, std::string_view> && ...)) {
            return std::string(std::string_view(args...));
        } else {
            std::ostringstream s;
            (s << ... << args);
            return s.str();
        }
    }
};

} // namespace engine
