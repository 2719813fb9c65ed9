#pragma once
// A scratch folder of its own for one test, removed with everything in it afterwards. The name
// is unique (mkdtemp), so tests running at the same time, in this process or another checkout,
// never share one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace enginetest {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "threshold-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        else ADD_FAILURE() << "mkdtemp failed for " << pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace enginetest
