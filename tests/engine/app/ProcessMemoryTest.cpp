#include <gtest/gtest.h>

#include <sstream>

#include "app/ProcessMemory.h"

using namespace app;
using Part = MemoryBreakdown::Part;

namespace {

const char* kProgram = "/opt/game/threshold";

// One mapping of an smaps text: its first line, and the resident kilobytes of its Rss field.
struct MappingCase {
    const char* header;
    int rssKb;
    Part part;
};

const MappingCase kMappings[] = {
    {"55d0a0000000-55d0a0200000 r-xp 00002000 fe:00 123 /opt/game/threshold", 2048, Part::Program},
    {"55d0a1000000-55d0a3000000 rw-p 00000000 00:00 0                          [heap]", 4000, Part::Heap},
    {"7f0000000000-7f0004000000 rw-p 00000000 00:00 0 ", 3000, Part::Anonymous},
    {"7f0004000000-7f0004100000 rw-p 00000000 00:00 0    [anon:glibc: malloc arena]", 100, Part::Anonymous},
    // Anonymous code is what a JIT wrote: the driver's compiled shaders.
    {"7f0005000000-7f0005010000 r-xp 00000000 00:00 0", 64, Part::DriverCode},
    {"7f0005010000-7f0005020000 rwxp 00000000 00:00 0", 16, Part::DriverCode},
    // Mapped as GL opened (the fixture's driver set), with a space in its path and since deleted.
    {"7f0006000000-7f0006400000 r-xp 00000000 fe:00 77 /usr/lib/x86_64-linux-gnu/libz3.so.4", 900, Part::DriverLibraries},
    {"7f0006400000-7f0006500000 r--p 00000000 fe:00 78 /tmp/driver cache/blob (deleted)", 40, Part::DriverLibraries},
    // Mesa's own, known by name even when not in the set.
    {"7f0007000000-7f000d000000 r-xp 00000000 fe:00 88 /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", 50000, Part::DriverLibraries},
    {"7f000d000000-7f000d800000 r-xp 00000000 fe:00 89 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", 8000, Part::DriverLibraries},
    {"7f000e000000-7f000e200000 r-xp 00000000 fe:00 90 /usr/lib/x86_64-linux-gnu/libc.so.6", 1500, Part::OtherFiles},
    // The kernel's code page is not a JIT's.
    {"7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0                          [vdso]", 8, Part::OtherFiles},
    {"7ffe00000000-7ffe00021000 rw-p 00000000 00:00 0                          [stack]", 132, Part::Stack},
};

std::string Smaps()
{
    std::string text = "Rss:                 999 kB\n"; // before any mapping: belongs to none
    for (const MappingCase& m : kMappings) {
        text += std::string(m.header) + "\n";
        text += "Size:               4096 kB\nKernelPageSize:        4 kB\n";
        text += "Rss:              " + std::to_string(m.rssKb) + " kB\n";
        text += "Pss:                 12 kB\nAnonymous:             0 kB\nVmFlags: rd ex mr mw me\n";
    }
    // A mapping whose fields are cut short, and malformed Rss lines, count for nothing.
    text += "7fff00000000-7fff00001000 rw-p 00000000 00:00 0\nRss: lots kB\nRss: 12 MB\nRss:          70";
    return text;
}

TEST(ProcessMemoryTest, SmapsMappingsAreSummedByWhatHoldsThem)
{
    const std::set<std::string> driverFiles = {"/usr/lib/x86_64-linux-gnu/libz3.so.4", "/tmp/driver cache/blob"};
    std::istringstream in(Smaps());
    const MemoryBreakdown seen = MemoryBreakdown::Parse(in, driverFiles, kProgram);

    MemoryBreakdown want;
    for (const MappingCase& m : kMappings) want.bytes[static_cast<size_t>(m.part)] += int64_t{m.rssKb} * 1024;
    for (int i = 0; i < MemoryBreakdown::kPartCount; ++i) EXPECT_EQ(seen.bytes[i], want.bytes[i]) << "part " << i;
    EXPECT_EQ(seen.total(), want.total());

    // Without a driver set, only Mesa's named files stay the driver's.
    std::istringstream again(Smaps());
    const MemoryBreakdown named = MemoryBreakdown::Parse(again, {}, kProgram);
    EXPECT_EQ(named[Part::DriverLibraries], (50000 + 8000) * 1024);
    EXPECT_EQ(named[Part::OtherFiles], want[Part::OtherFiles] + (900 + 40) * 1024);
}

TEST(ProcessMemoryTest, MappedFilesAreThePathsOfFileMappings)
{
    std::istringstream in(Smaps());
    const std::set<std::string> files = MemoryBreakdown::MappedFiles(in);
    EXPECT_EQ(files, (std::set<std::string>{kProgram, "/usr/lib/x86_64-linux-gnu/libz3.so.4", "/tmp/driver cache/blob",
                                            "/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1",
                                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                            "/usr/lib/x86_64-linux-gnu/libc.so.6"}));
}

// The process's own figures, read from /proc: present and consistent with one another.
TEST(ProcessMemoryTest, TheRunningProcessIsReadWhole)
{
    const MemorySnapshot now = ProcessMemory::Snapshot(3, {});
    EXPECT_EQ(now.frame, 3);
    EXPECT_GT(now.resident, 0);
    EXPECT_GT(now.parts[Part::Program], 0);
    // smaps and statm count the same pages, a moment apart.
    EXPECT_NEAR(static_cast<double>(now.parts.total()), static_cast<double>(now.resident), 4.0 * (1 << 20));
    EXPECT_GE(ProcessMemory::PeakResidentBytes(), now.resident - 4 * (1 << 20));
    EXPECT_TRUE(ProcessMemory::MappedFiles().size() > 1);
}

} // namespace
