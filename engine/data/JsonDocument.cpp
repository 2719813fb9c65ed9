#include "engine/data/JsonDocument.h"

#include <cstring>

#include "engine/data/ContentCache.h"

namespace engine {

using value_t = nlohmann::json::value_t;

// Fills a JsonDocument from parser events.
class JsonDocumentBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonDocumentBuilder(JsonDocument& d) : doc(d) {}

    bool null() override { return Add(value_t::null) != nullptr; }
    bool boolean(bool v) override
    {
        auto* n = Add(value_t::boolean);
        return n && (n->boolean = v, true);
    }
    bool number_integer(number_integer_t v) override
    {
        auto* n = Add(value_t::number_integer);
        return n && (n->integer = v, true);
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        auto* n = Add(value_t::number_unsigned);
        return n && (n->unsignedInteger = v, true);
    }
    bool number_float(number_float_t v, const string_t&) override
    {
        auto* n = Add(value_t::number_float);
        return n && (n->real = v, true);
    }
    bool string(string_t& v) override
    {
        auto* n = Add(value_t::string);
        return n && (n->text = doc.Keep(v), true);
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(value_t::object); }
    bool key(string_t& k) override
    {
        pendingKey = doc.Keep(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(value_t::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override
    {
        errorPosition = pos;
        return false;
    }

    JsonDocument& doc;
    std::string_view pendingKey;
    struct Open_ {
        uint32_t index;
        uint32_t lastChild;
    };
    std::vector<Open_> open;
    size_t errorPosition = 0;
    bool tooDeep = false;

private:
    JsonDocument::Node* Add(value_t type)
    {
        const uint32_t index = static_cast<uint32_t>(doc.nodes_.size());
        doc.nodes_.emplace_back();
        JsonDocument::Node& n = doc.nodes_.back();
        n.type = type;
        if (!open.empty()) {
            Open_& parent = open.back();
            JsonDocument::Node& p = doc.nodes_[parent.index];
            if (p.size > 0) doc.nodes_[parent.lastChild].next = index;
            ++p.size;
            parent.lastChild = index;
            if (p.type == value_t::object) n.key = pendingKey;
        }
        return &doc.nodes_[index];
    }
    bool Open(value_t type)
    {
        if (open.size() >= JsonDocument::kMaxDepth) {
            tooDeep = true;
            return false;
        }
        Add(type);
        open.push_back({static_cast<uint32_t>(doc.nodes_.size() - 1), 0});
        return true;
    }
    bool Close()
    {
        open.pop_back();
        return true;
    }
};

std::string_view JsonDocument::Keep(const std::string& s)
{
    if (s.empty()) return {};
    if (chunks_.empty() || chunkUsed_ + s.size() > chunkSize_) {
        chunkSize_ = std::max<size_t>(64 * 1024, s.size());
        chunks_.push_back(std::make_unique<char[]>(chunkSize_));
        chunkUsed_ = 0;
    }
    char* p = chunks_.back().get() + chunkUsed_;
    std::memcpy(p, s.data(), s.size());
    chunkUsed_ += s.size();
    return {p, s.size()};
}

bool JsonDocument::Parse(const std::string& text, std::string& reason)
{
    nodes_.clear();
    nodes_.reserve(text.size() / 8 + 16);
    JsonDocumentBuilder builder(*this);
    if (nlohmann::json::sax_parse(text, &builder) && !nodes_.empty()) return true;
    if (builder.tooDeep) {
        reason = "values are nested more than " + std::to_string(kMaxDepth) + " deep";
        return false;
    }
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < builder.errorPosition && i < text.size(); ++i) {
        if (text[i] == '\n') ++line, column = 1;
        else ++column;
    }
    reason = "not valid JSON (syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    nodes_.clear();
    return false;
}

const JsonDocument::Node* JsonDocument::Find(const Node& object, std::string_view key) const
{
    const Node* found = nullptr;
    if (!object.is_object()) return nullptr;
    ForEach(object, [&](const Node& c) {
        if (c.key == key) found = &c; // the last of duplicate keys wins, as in nlohmann::json
    });
    return found;
}

const JsonDocument::Node* JsonDocument::At(const Node& array, size_t index) const
{
    const Node* found = nullptr;
    size_t i = 0;
    ForEach(array, [&](const Node& c) {
        if (i++ == index) found = &c;
    });
    return found;
}

nlohmann::json JsonDocument::ToJson(const Node& n) const
{
    switch (n.type) {
    case value_t::boolean: return n.boolean;
    case value_t::number_integer: return n.integer;
    case value_t::number_unsigned: return n.unsignedInteger;
    case value_t::number_float: return n.real;
    case value_t::string: return std::string(n.text);
    case value_t::array: {
        nlohmann::json a = nlohmann::json::array();
        a.get_ref<nlohmann::json::array_t&>().reserve(n.size);
        ForEach(n, [&](const Node& c) { a.push_back(ToJson(c)); });
        return a;
    }
    case value_t::object: {
        nlohmann::json o = nlohmann::json::object();
        ForEach(n, [&](const Node& c) { o[std::string(c.key)] = ToJson(c); });
        return o;
    }
    default: return nullptr;
    }
}

} // namespace engine
