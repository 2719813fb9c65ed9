#include "engine/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#include "engine/core/ProcessState.h"

namespace engine {

namespace {
constexpr size_t kRecordLines = 20000;

struct LogState {
    std::mutex mutex;
    LogLevel consoleLevel = LogLevel::Info;
    std::ofstream file;
    std::deque<std::string> record;
    int errors = 0;
};

LogState& State()
{
    static LogState state;
    return state;
}

// "2026-12-25 04:47:56.123": the file collects many runs, so its lines carry the date; the
// console shows the time of day only.
std::string Stamp(bool withDate)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03d ", ms);
    return text;
}

const char* Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
    }
}
} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex); // scene parsing may log from a loader thread
    std::string line = std::string(Prefix(level)) + std::string(message);
    if (level == LogLevel::Error) ++s.errors;
    if (level >= s.consoleLevel && s.consoleLevel != LogLevel::None) {
        std::fputs((Stamp(false) + line).c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file.is_open()) {
        s.file << Stamp(true) << line << '\n';
        s.file.flush();
    }
    s.record.push_back(std::move(line));
    if (s.record.size() > kRecordLines) s.record.pop_front();
}

void Log::SetConsoleLevel(LogLevel level)
{
    std::lock_guard lock(State().mutex);
    State().consoleLevel = level;
}

LogLevel Log::ConsoleLevel() { return State().consoleLevel; }
// A run's --log-level must not quieten the next; the record is bounded and stays for reading.
ENGINE_PROCESS_STATE("Log", Settings, [] { Log::SetConsoleLevel(LogLevel::Info); })

bool Log::ParseLevel(std::string_view name, LogLevel& out)
{
    if (name == "info") out = LogLevel::Info;
    else if (name == "warning") out = LogLevel::Warning;
    else if (name == "error") out = LogLevel::Error;
    else if (name == "none") out = LogLevel::None;
    else return false;
    return true;
}

bool Log::OpenFile(const std::string& path)
{
    {
        std::lock_guard lock(State().mutex);
        State().file.close();
        State().file.open(path, std::ios::app);
        if (State().file.is_open()) return true;
    }
    Warning("log file \"", path, "\" cannot be written; logging to stderr only");
    return false;
}

void Log::CloseFile()
{
    std::lock_guard lock(State().mutex);
    State().file.close();
}

std::string Log::Printable(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

bool Log::Contains(std::string_view text) { return CountContaining(text) > 0; }

int Log::CountContaining(std::string_view text)
{
    std::lock_guard lock(State().mutex);
    int n = 0;
    for (const auto& line : State().record)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

std::deque<std::string> Log::RecentLines()
{
    std::lock_guard lock(State().mutex);
    return State().record;
}

void Log::ClearRecord()
{
    std::lock_guard lock(State().mutex);
    State().record.clear();
    State().errors = 0;
}

int Log::ErrorCount()
{
    std::lock_guard lock(State().mutex);
    return State().errors;
}

} // namespace engine
