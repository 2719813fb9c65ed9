#include "engine/data/ContentCache.h"

namespace engine {

namespace {
struct Caches {
    std::recursive_mutex mutex;
    std::unordered_map<std::string, ContentCache::TemplateEntry> templates;
    std::unordered_map<std::string, ContentCache::AssetEntry> assets;
    std::unordered_map<std::string, std::unique_ptr<ObjectTemplate>> templateObjects;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> assetObjects;
};
Caches& C()
{
    static Caches c;
    return c;
}

// Only used once a parse has failed, to say where.
class ErrorLocator final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception&) override
    {
        position = pos;
        lastToken = token;
        return false;
    }
    std::size_t position = 0;
    std::string lastToken;
};
} // namespace

std::recursive_mutex& ContentCache::Mutex() { return C().mutex; }
std::unordered_map<std::string, ContentCache::TemplateEntry>& ContentCache::Templates() { return C().templates; }
std::unordered_map<std::string, ContentCache::AssetEntry>& ContentCache::Assets() { return C().assets; }
std::unordered_map<std::string, std::unique_ptr<ObjectTemplate>>& ContentCache::TemplateObjects() { return C().templateObjects; }
std::unordered_map<std::string, std::unique_ptr<DataAsset>>& ContentCache::AssetObjects() { return C().assetObjects; }

void ContentCache::Clear()
{
    std::lock_guard lock(Mutex());
    C().templateObjects.clear();
    C().assetObjects.clear();
    C().templates.clear();
    C().assets.clear();
}

bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& reason)
{
    out = nlohmann::json::parse(text, nullptr, false);
    if (!out.is_discarded()) return true;
    ErrorLocator locator;
    nlohmann::json::sax_parse(text, &locator);
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < locator.position && i < text.size(); ++i) {
        if (text[i] == '\n') ++line, column = 1;
        else ++column;
    }
    reason = "not valid JSON (syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    return false;
}

} // namespace engine
