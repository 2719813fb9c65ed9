#pragma once
// Where the process's resident memory goes, for the --stats lines: the mappings of
// /proc/self/smaps summed by what holds them, malloc's own count, and what the renderer and the
// audio clips say they keep. Linux only: elsewhere nothing is read and every figure stays 0.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>

#include "engine/render/RenderMemory.h"

namespace app {

// Resident bytes by kind of mapping, summed from an smaps text.
struct MemoryBreakdown {
    enum class Part : int32_t {
        DriverLibraries = 0, // files the GL driver mapped as it opened, and Mesa's known by name
        DriverCode = 1,      // anonymous executable memory: the driver's compiled shaders
        Heap = 2,            // [heap], malloc's main arena
        Anonymous = 3,       // other anonymous memory: large malloc blocks, threads' arenas and stacks
        Program = 4,         // the executable itself
        OtherFiles = 5,      // every other library and file, and the kernel's pages
        Stack = 6,           // the main thread's stack
    };
    static constexpr int kPartCount = 7;
    std::array<int64_t, kPartCount> bytes{};

    int64_t operator[](Part part) const { return bytes[static_cast<size_t>(part)]; }
    int64_t total() const;

    // Reads an smaps text line by line (the process's own is large: reading it whole would
    // raise the peak it measures). `driverFiles` are the paths counted as the driver's;
    // `program` is the executable's path. Lines that are neither a mapping nor a well-formed
    // "Rss:" field (a text cut short, a field it does not use) are skipped.
    static MemoryBreakdown Parse(std::istream& smaps, const std::set<std::string>& driverFiles,
                                 std::string_view program);
    // The paths of the file mappings of a /proc/<pid>/maps (or smaps) text.
    static std::set<std::string> MappedFiles(std::istream& maps);
};

// The process's memory at one moment between frames.
struct MemorySnapshot {
    int frame = 0;
    int64_t resident = 0;
    MemoryBreakdown parts;
    bool mallocKnown = false;
    int64_t mallocInUse = 0, mallocHeld = 0;
    std::array<int64_t, engine::RenderMemory::kKindCount> renderBytes{}, renderCounts{};
    int64_t audioClipBytes = 0;
};

// Reads the running process's figures.
class ProcessMemory {
public:
    // Resident bytes now (one small read of /proc/self/statm, cheap enough for every frame).
    static int64_t ResidentBytes();
    // The most the process has held resident, in bytes.
    static int64_t PeakResidentBytes();
    // The files mapped now.
    static std::set<std::string> MappedFiles();
    // Everything above at once (reads the whole of /proc/self/smaps).
    static MemorySnapshot Snapshot(int frame, const std::set<std::string>& driverFiles);
};

} // namespace app
