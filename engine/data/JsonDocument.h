#pragma once
// A read-only JSON tree in one flat array, parsed without exceptions. Scene files are large
// and read once: a flat tree costs a fraction of a general JSON value to build and to free.
// Values that codecs check are turned into nlohmann::json one field at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class JsonDocument {
public:
    struct Node {
        nlohmann::json::value_t type = nlohmann::json::value_t::null;
        uint32_t size = 0; // children of an array or object
        uint32_t next = 0; // index of the next sibling; 0 for the last
        std::string_view key; // the member name, inside an object
        std::string_view text; // strings
        union {
            bool boolean;
            int64_t integer;
            uint64_t unsignedInteger;
            double real = 0.0;
        };

        bool is_object() const { return type == nlohmann::json::value_t::object; }
        bool is_array() const { return type == nlohmann::json::value_t::array; }
        bool is_string() const { return type == nlohmann::json::value_t::string; }
    };

    // Deeper nesting than this refuses the file, so no walk over it can exhaust the stack.
    static constexpr size_t kMaxDepth = 200;

    // False with "not valid JSON (syntax error at line L, column C)" or a depth reason.
    bool Parse(const std::string& text, std::string& reason);

    const Node& root() const { return nodes_[0]; }
    // Children of an array or object, in file order.
    template <class F>
    void ForEach(const Node& n, F&& visit) const
    {
        if (n.size == 0) return;
        for (uint32_t i = Index(n) + 1;; i = nodes_[i].next) {
            visit(nodes_[i]);
            if (nodes_[i].next == 0) break;
        }
    }
    const Node* Find(const Node& object, std::string_view key) const;
    const Node* At(const Node& array, size_t index) const;
    nlohmann::json ToJson(const Node& n) const;

private:
    friend class JsonDocumentBuilder;
    uint32_t Index(const Node& n) const { return static_cast<uint32_t>(&n - nodes_.data()); }
    std::string_view Keep(const std::string& s);

    std::vector<Node> nodes_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkUsed_ = 0;
    size_t chunkSize_ = 0;
};

} // namespace engine
