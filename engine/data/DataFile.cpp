#include "engine/data/DataFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/JsonDocument.h"

namespace engine {

namespace {

// Every object member below `value`, as the field paths of error lines. Lists of plain values
// (a curve's keys) hold no members and are only walked through.
void CollectPaths(const Json& value, const std::string& base, std::vector<std::string>& out)
{
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            std::string path = base.empty() ? key : base + "." + key;
            if (member.is_structured()) CollectPaths(member, path, out);
            out.push_back(std::move(path));
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            if (value[i].is_structured()) CollectPaths(value[i], base + "[" + std::to_string(i) + "]", out);
    }
}

bool Contains(const std::vector<std::string>& sorted, std::string_view path)
{
    return std::binary_search(sorted.begin(), sorted.end(), path, std::less<>());
}

std::string ChoiceList(std::initializer_list<std::string_view> choices)
{
    std::string s;
    size_t i = 0;
    for (std::string_view c : choices) {
        if (i > 0) s += i + 1 == choices.size() ? " or " : ", ";
        s.append("\"").append(c).append("\"");
        ++i;
    }
    return s;
}

std::string NameList(std::initializer_list<std::string_view> names)
{
    std::string s;
    for (std::string_view n : names) s.append(s.empty() ? "" : ", ").append(n);
    return s;
}

template <class T>
bool InRange(const RecordSource& source, std::string_view field, T& value, T lo, T hi, T fallback, const char* what)
{
    if (value >= lo && value <= hi) return true; // false for NaN as well
    source.Error(field, Log::Concat("expected ", what, " from ", lo, " to ", hi, ", got ", value));
    value = fallback;
    return false;
}

} // namespace

// ---- RecordSource ----------------------------------------------------------------------------------

std::string RecordSource::FieldPath(std::string_view field) const
{
    if (prefix_.empty()) return std::string(field);
    if (field.empty()) return prefix_;
    return prefix_ + (field.front() == '[' ? "" : ".") + std::string(field);
}

void RecordSource::Error(std::string_view field, std::string_view reason) const
{
    PrepareContext ctx;
    ctx.file = file_;
    ctx.where = where_;
    ctx.ResetField(FieldPath(field));
    ctx.Error(reason);
    ++errors_;
    if (fileErrors_) ++*fileErrors_;
}

bool RecordSource::Prepare(const Json& in, const FieldCodec& codec, PrepareContext& ctx, Json& canonical)
{
    ctx.where = where_;
    ctx.ResetField(prefix_);
    const int before = ctx.errorCount();
    const bool ok = codec.Prepare(in, canonical, ctx);
    errors_ = ctx.errorCount() - before;
    if (!ok) return false;
    CollectPaths(in, {}, given_);
    CollectPaths(canonical, {}, valid_);
    std::sort(given_.begin(), given_.end());
    std::sort(valid_.begin(), valid_.end());
    return true;
}

bool RecordSource::Given(std::string_view field) const { return Contains(given_, field); }
bool RecordSource::Has(std::string_view field) const { return Contains(valid_, field); }

bool RecordSource::Require(std::string_view field, std::string_view consequence) const
{
    if (Has(field)) return true;
    if (!Given(field)) Error(field, consequence.empty() ? std::string("missing") : "missing; " + std::string(consequence));
    return false;
}

bool RecordSource::RequireText(std::string_view field, const std::string& value, std::string_view consequence) const
{
    if (!Require(field, consequence)) return false;
    if (!value.empty()) return true;
    Error(field, consequence.empty() ? std::string("empty") : "empty; " + std::string(consequence));
    return false;
}

bool RecordSource::CheckRange(std::string_view field, float& value, float lo, float hi, float fallback) const
{
    return InRange(*this, field, value, lo, hi, fallback, "a number");
}

bool RecordSource::CheckRange(std::string_view field, double& value, double lo, double hi, double fallback) const
{
    return InRange(*this, field, value, lo, hi, fallback, "a number");
}

bool RecordSource::CheckRange(std::string_view field, int& value, int lo, int hi, int fallback) const
{
    return InRange(*this, field, value, lo, hi, fallback, "a whole number");
}

bool RecordSource::CheckChoice(std::string_view field, std::string& value, std::initializer_list<std::string_view> choices,
                               std::string_view fallback) const
{
    for (std::string_view c : choices)
        if (value == c) return true;
    Error(field, "expected " + ChoiceList(choices) + ", got \"" + value + "\"");
    value = std::string(fallback);
    return false;
}

// ---- DataFile --------------------------------------------------------------------------------------

struct DataFile::State {
    std::string where;
    JsonDocument doc;
    bool parsed = false;
    int parseErrors = 0;
    std::shared_ptr<int> checkErrors = std::make_shared<int>(0); // reported through record sources
    PrepareContext ctx; // names the file and counts every fault read through it
};

DataFile::DataFile(std::string where) : s_(std::make_unique<State>())
{
    s_->where = std::move(where);
    s_->ctx.where = s_->where;
}

DataFile::~DataFile() = default;
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

const std::string& DataFile::file() const { return s_->ctx.file; }
const std::string& DataFile::where() const { return s_->where; }
bool DataFile::isParsed() const { return s_->parsed; }
int DataFile::errorCount() const { return s_->parseErrors + s_->ctx.errorCount() + *s_->checkErrors; }

bool DataFile::Parse(std::string file, const std::string& text, std::string_view consequence)
{
    s_->ctx.file = std::move(file);
    std::string reason;
    s_->parsed = s_->doc.Parse(text, reason);
    if (!s_->parsed) {
        ++s_->parseErrors;
        Log::Error(s_->ctx.file, ": ", reason, consequence.empty() ? "" : "; ", consequence);
    }
    return s_->parsed;
}

bool DataFile::LoadContent(std::string_view contentPath, std::string_view consequence)
{
    std::string text, reason;
    if (Content::ReadText(contentPath, text, &reason)) return Parse(std::string(contentPath), text, consequence);
    s_->ctx.file = std::string(contentPath);
    s_->parsed = false;
    ++s_->parseErrors;
    Log::Error(contentPath, ": ", reason, consequence.empty() ? "" : "; ", consequence);
    return false;
}

bool DataFile::LoadPath(const std::string& path, std::string file, std::string_view consequence)
{
    if (file.empty()) file = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        s_->ctx.file = std::move(file);
        s_->parsed = false;
        ++s_->parseErrors;
        Log::Error(s_->ctx.file, ": file not found", consequence.empty() ? "" : "; ", consequence);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(std::move(file), text.str(), consequence);
}

bool DataFile::Has(std::string_view member) const
{
    return s_->parsed && s_->doc.root().is_object() && s_->doc.Find(s_->doc.root(), member) != nullptr;
}

void DataFile::Error(std::string_view field, std::string_view reason)
{
    s_->ctx.where = s_->where;
    s_->ctx.ResetField(field);
    s_->ctx.Error(reason);
}

bool DataFile::ExpectMembers(std::initializer_list<std::string_view> members)
{
    if (!s_->parsed) return false;
    const JsonDocument::Node& root = s_->doc.root();
    if (!root.is_object()) {
        Error({}, "expected an object with " + NameList(members) + ", got " + DescribeJson(s_->doc.ToJson(root)));
        return false;
    }
    s_->doc.ForEach(root, [&](const JsonDocument::Node& m) {
        if (std::find(members.begin(), members.end(), m.key) == members.end())
            Error(m.key, "unknown field (" + s_->where + " has " + NameList(members) + ")");
    });
    return true;
}

bool DataFile::ReadValue(std::string_view member, const FieldCodec* codec, void* out, RecordSource* source)
{
    if (!s_->parsed) return false;
    const JsonDocument::Node& root = s_->doc.root();
    const JsonDocument::Node* node = &root;
    if (!member.empty()) node = root.is_object() ? s_->doc.Find(root, member) : nullptr;
    if (!node) return false;

    RecordSource local;
    RecordSource& src = source ? *source : local;
    src = RecordSource{};
    src.file_ = s_->ctx.file;
    src.fileErrors_ = s_->checkErrors;
    src.where_ = s_->where;
    src.prefix_ = std::string(member);
    const Json in = s_->doc.ToJson(*node);
    Json canonical;
    if (!src.Prepare(in, *codec, s_->ctx, canonical)) return false;
    ApplyContext apply;
    codec->Apply(canonical, out, apply);
    return true;
}

void DataFile::ReadEntries(std::string_view member, bool table, std::string_view kind, const FieldCodec* codec, const Sink& add)
{
    if (!s_->parsed) return;
    const JsonDocument& doc = s_->doc;
    const JsonDocument::Node* list = doc.root().is_object() ? doc.Find(doc.root(), member) : nullptr;
    if (!list) return;
    if (table ? !list->is_object() : !list->is_array()) {
        Error(member, std::string(table ? "expected an object of named entries" : "expected a list") + ", got " +
                          (list->is_array() ? "a list" : list->is_object() ? "an object" : DescribeJson(doc.ToJson(*list))));
        return;
    }
    PrepareContext& ctx = s_->ctx;
    std::vector<std::string_view> keys;
    size_t index = 0;
    doc.ForEach(*list, [&](const JsonDocument::Node& e) {
        RecordSource src;
        src.file_ = ctx.file;
        src.fileErrors_ = s_->checkErrors;
        src.index_ = index++;
        if (table) {
            src.key_ = std::string(e.key);
            if (kind.empty()) src.where_ = s_->where, src.prefix_ = std::string(member) + "." + src.key_;
            else src.where_ = std::string(kind) + " \"" + src.key_ + "\"";
            if (std::find(keys.begin(), keys.end(), e.key) != keys.end()) {
                Error(std::string(member) + "." + src.key_, "given twice; the second one is left out");
                return;
            }
            keys.push_back(e.key);
        } else {
            src.where_ = std::string(member) + "[" + std::to_string(src.index_) + "]";
            if (const JsonDocument::Node* name = e.is_object() ? doc.Find(e, "name") : nullptr; name && name->is_string() && !name->text.empty())
                src.where_ += " (\"" + std::string(name->text) + "\")";
        }
        const Json in = doc.ToJson(e);
        Json canonical;
        if (!src.Prepare(in, *codec, ctx, canonical)) return;
        ApplyContext apply;
        codec->Apply(canonical, add(std::move(src)), apply);
    });
}

} // namespace engine
