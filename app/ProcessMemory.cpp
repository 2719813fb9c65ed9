#include "app/ProcessMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/AudioClip.h"

namespace app {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the next space-separated field of `s`.
std::string_view NextField(std::string_view& s)
{
    s = Trim(s);
    const size_t end = s.find(' ');
    const std::string_view field = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    return field;
}

bool IsHex(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

struct Mapping {
    std::string_view perms;
    std::string_view path; // empty for anonymous memory
};

// "start-end perms offset dev inode [path]"; false for any other line.
bool ParseMapping(std::string_view line, Mapping& out)
{
    std::string_view rest = line;
    const std::string_view range = NextField(rest);
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos || !IsHex(range.substr(0, dash)) || !IsHex(range.substr(dash + 1))) return false;
    out.perms = NextField(rest);
    if (out.perms.size() != 4) return false;
    for (int i = 0; i < 3; ++i)
        if (NextField(rest).empty()) return false; // offset, device, inode
    std::string_view path = Trim(rest);
    // A file deleted since it was mapped is still the same mapping.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.remove_suffix(kDeleted.size());
    out.path = path;
    return true;
}

// Mesa's own files, known by name: a run that finds the driver already mapped (a second run in
// one process) or a file it maps later (its shader cache) still counts them as the driver's.
bool IsMesaFile(std::string_view path)
{
    for (std::string_view name : {"_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa", "libglapi", "libLLVM", "mesa_shader_cache"})
        if (path.find(name) != std::string_view::npos) return true;
    return false;
}

MemoryBreakdown::Part PartOf(const Mapping& m, const std::set<std::string>& driverFiles, std::string_view program)
{
    using Part = MemoryBreakdown::Part;
    // Named anonymous memory ("[anon:...]") is anonymous all the same.
    if (m.path.empty() || m.path.starts_with("[anon")) return m.perms[2] == 'x' ? Part::DriverCode : Part::Anonymous;
    if (m.path == "[heap]") return Part::Heap;
    if (m.path == "[stack]") return Part::Stack;
    if (m.path == program) return Part::Program;
    if (IsMesaFile(m.path) || driverFiles.count(std::string(m.path))) return Part::DriverLibraries;
    return Part::OtherFiles;
}

template <class Visit>
void ForEachLine(std::istream& in, Visit visit)
{
    std::string line;
    while (std::getline(in, line)) visit(std::string_view(line));
}

} // namespace

int64_t MemoryBreakdown::total() const { return std::accumulate(bytes.begin(), bytes.end(), int64_t{0}); }

MemoryBreakdown MemoryBreakdown::Parse(std::istream& smaps, const std::set<std::string>& driverFiles,
                                       std::string_view program)
{
    MemoryBreakdown result;
    bool inMapping = false;
    Part part = Part::OtherFiles;
    ForEachLine(smaps, [&](std::string_view line) {
        Mapping m;
        if (ParseMapping(line, m)) {
            inMapping = true;
            part = PartOf(m, driverFiles, program);
            return;
        }
        if (!inMapping || !line.starts_with("Rss:")) return;
        std::string_view value = Trim(line.substr(4));
        int64_t kilobytes = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), kilobytes);
        if (ec != std::errc{} || Trim(std::string_view(end, value.data() + value.size() - end)) != "kB") return;
        result.bytes[static_cast<size_t>(part)] += kilobytes * 1024;
    });
    return result;
}

std::set<std::string> MemoryBreakdown::MappedFiles(std::istream& maps)
{
    std::set<std::string> files;
    ForEachLine(maps, [&](std::string_view line) {
        Mapping m;
        if (ParseMapping(line, m) && !m.path.empty() && m.path.front() != '[') files.emplace(m.path);
    });
    return files;
}

int64_t ProcessMemory::ResidentBytes()
{
    // "size resident shared text lib data dt", in pages.
    std::ifstream in("/proc/self/statm");
    std::string statm;
    std::getline(in, statm);
    std::string_view rest = statm;
    NextField(rest);
    const std::string_view resident = NextField(rest);
    int64_t pages = 0;
    if (std::from_chars(resident.data(), resident.data() + resident.size(), pages).ec != std::errc{}) return 0;
    return pages * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

int64_t ProcessMemory::PeakResidentBytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
#if defined(__APPLE__)
    return static_cast<int64_t>(usage.ru_maxrss); // bytes there
#else
    return static_cast<int64_t>(usage.ru_maxrss) * 1024; // Linux reports kilobytes
#endif
}

std::set<std::string> ProcessMemory::MappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    return MemoryBreakdown::MappedFiles(maps);
}

MemorySnapshot ProcessMemory::Snapshot(int frame, const std::set<std::string>& driverFiles)
{
    using engine::RenderMemory;
    MemorySnapshot s;
    s.frame = frame;
    s.resident = ResidentBytes();
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string program = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    std::ifstream smaps("/proc/self/smaps");
    s.parts = MemoryBreakdown::Parse(smaps, driverFiles, program);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    s.mallocKnown = true;
    s.mallocInUse = static_cast<int64_t>(info.uordblks + info.hblkhd);
    s.mallocHeld = static_cast<int64_t>(info.arena + info.hblkhd);
#endif
    for (int i = 0; i < RenderMemory::kKindCount; ++i) {
        s.renderBytes[static_cast<size_t>(i)] = RenderMemory::bytes(static_cast<RenderMemory::Kind>(i));
        s.renderCounts[static_cast<size_t>(i)] = RenderMemory::count(static_cast<RenderMemory::Kind>(i));
    }
    s.audioClipBytes = static_cast<int64_t>(engine::AudioClip::CachedBytes());
    return s;
}

} // namespace app
