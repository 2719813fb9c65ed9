#include "engine/storage/AtomicWrite.h"

#include <filesystem>
#include <fstream>

namespace engine {

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason)
{
    namespace fs = std::filesystem;
    const std::string temp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (!ec) return true;
    if (reason) *reason = ec.message();
    fs::remove(temp, ec);
    return false;
}

} // namespace engine
