#include "tools/content_build/BuildErrors.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicWrite.h"

namespace contentbuild {

void BuildErrors::Add(std::string_view file, std::string_view object, std::string_view field, std::string_view message)
{
    std::string line(file);
    line.append(": ").append(object);
    if (!field.empty()) line.append(object.empty() ? "field \"" : " field \"").append(field).append("\"");
    if (!object.empty() || !field.empty()) line.append(": ");
    line.append(message);
    lines_.push_back(std::move(line));
}

void BuildErrors::AddLoggedSince(int errorCountBefore)
{
    const int count = engine::Log::ErrorCount() - errorCountBefore;
    if (count <= 0) return;
    // The newest lines of the record, back to the count of errors; each is "error: <line>".
    constexpr std::string_view kPrefix = "error: ";
    const std::deque<std::string> record = engine::Log::RecentLines();
    std::vector<std::string> found;
    for (auto it = record.rbegin(); it != record.rend() && static_cast<int>(found.size()) < count; ++it)
        if (const size_t at = it->find(kPrefix); at != std::string::npos) found.push_back(it->substr(at + kPrefix.size()));
    lines_.insert(lines_.end(), found.rbegin(), found.rend());
}

LoggedErrors::LoggedErrors(BuildErrors& errors) : errors_(errors), before_(engine::Log::ErrorCount()) {}
LoggedErrors::~LoggedErrors() { errors_.AddLoggedSince(before_); }

bool BuildErrors::Contains(std::string_view text) const
{
    for (const std::string& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string HashHex(std::string_view bytes)
{
    engine::Fnv1a64 h;
    h.Append(bytes);
    return h.Hex();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    std::string why;
    if (engine::WriteFileAtomically(path, bytes, &why)) return true;
    // The engine's writer gives the system's words only for a failed rename.
    error = why.empty() ? "cannot write " + path + ".tmp" : "cannot rename " + path + ".tmp: " + why;
    return false;
}

bool MoveIntoPlace(const std::string& tmp, const std::string& path, std::string& error)
{
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot rename " + tmp + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::vector<std::string> JsonFilesBelow(const std::string& root, const std::string& sub)
{
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path dir = fs::path(root) / sub;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(fs::relative(it->path(), root, ec).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace contentbuild
