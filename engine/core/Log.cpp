#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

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
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file.is_open()) {
        s.file << line << '\n';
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
