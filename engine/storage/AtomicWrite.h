#pragma once
// Small files the game rewrites (an upload mark, a copied default) go through a temporary file
// and a rename, so a process killed mid-write leaves the old file or the new one, never half.

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `path` + ".tmp", then renames it over `path`; the temporary file is gone
// either way. False when either step fails; `reason` then holds the system's words for a failed
// rename and is left empty for a failed write, where the stream gives none.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

} // namespace engine
