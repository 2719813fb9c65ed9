#pragma once
// One reader for every authored JSON file that is not a scene, template or data asset (audio
// data, animator controllers, project settings, the build list, voices, recipes). A file's
// entries are plain records (ENGINE_RECORD) read through the field codecs of scene data, with
// the scene loader's parser and limits: every fault is one line
// "<file>: <where> field "<path>": <reason>", a bad field keeps its default, and a field the
// record does not have is reported.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/TypeRegistry.h"

namespace engine {

// Where one record was read from and which of its fields the file gave, so checks beyond field
// types report in the reader's words. Field paths are those of the error lines
// ("layers[1].envelope"); a list element is named by its place in the list as read, which
// differs from the file only after an element of the wrong kind was left out (and reported).
class RecordSource {
public:
    const std::string& file() const { return file_; }
    const std::string& where() const { return where_; }
    // The member name of an entry of a table ({"cell-44": {...}}); empty for other records.
    const std::string& key() const { return key_; }
    // A list entry's place in the file's list.
    size_t index() const { return index_; }
    // Faults reported for this record: while reading it and by checks since.
    int errorCount() const { return errors_; }

    // "<file>: <where> field "<field>": <reason>"; an empty field names the record itself.
    void Error(std::string_view field, std::string_view reason) const;
    // The file gives the field, whatever its value.
    bool Given(std::string_view field) const;
    // The file gives the field and it was read without fault, so the record holds it.
    bool Has(std::string_view field) const;
    // Has(field); when the file does not give it, reports "missing" (with `consequence`, such
    // as "the entry is skipped"). A given but faulty value was reported already.
    bool Require(std::string_view field, std::string_view consequence = {}) const;
    // A text the record cannot do without: as Require, and an empty one is reported as well.
    bool RequireText(std::string_view field, const std::string& value, std::string_view consequence = {}) const;
    // A value outside lo..hi is reported and replaced by `fallback`.
    bool CheckRange(std::string_view field, float& value, float lo, float hi, float fallback) const;
    bool CheckRange(std::string_view field, double& value, double lo, double hi, double fallback) const;
    bool CheckRange(std::string_view field, int& value, int lo, int hi, int fallback) const;
    // A value that is none of `choices` is reported and replaced by `fallback`.
    bool CheckChoice(std::string_view field, std::string& value, std::initializer_list<std::string_view> choices,
                     std::string_view fallback) const;

private:
    friend class DataFile;
    std::string FieldPath(std::string_view field) const;
    // Checks `in` as this record's value and notes its paths; false when unusable as a whole.
    bool Prepare(const Json& in, const FieldCodec& codec, PrepareContext& ctx, Json& canonical);

    std::string file_;
    std::string where_;
    std::string prefix_; // field path of the record inside `where_` ("physics", "layers.8")
    std::string key_;
    size_t index_ = 0;
    mutable int errors_ = 0;
    std::shared_ptr<int> fileErrors_; // the file's count of faults found by checks
    std::vector<std::string> given_; // sorted field paths, as written in the file
    std::vector<std::string> valid_; // sorted field paths that were read without fault
};

// One entry of a list or table: its value and where it came from.
template <class R>
struct DataEntry {
    R value{};
    RecordSource source;
};

class DataFile {
public:
    // `where` names the top of the file in error lines: "audio data", "project settings".
    explicit DataFile(std::string where);
    ~DataFile();
    DataFile(DataFile&&) noexcept;
    DataFile& operator=(DataFile&&) noexcept;

    // Parses `text`; `file` names it in every line. On a fault, one line
    // "<file>: <reason>[; <consequence>]" and false.
    bool Parse(std::string file, const std::string& text, std::string_view consequence = {});
    // A content path ("audio/mixer.json"), read through Content.
    bool LoadContent(std::string_view contentPath, std::string_view consequence = {});
    // A file by its own path (project settings, the content build); `file` names it in errors
    // and defaults to `path`.
    bool LoadPath(const std::string& path, std::string file = {}, std::string_view consequence = {});

    const std::string& file() const;
    const std::string& where() const;
    bool isParsed() const;
    // Faults so far: the parse, every read and every reported check.
    int errorCount() const;
    // A top-level member of the file.
    bool Has(std::string_view member) const;

    // The top of the file is an object with none but `members`; each other member is reported.
    // False (after a line) when the top is not an object.
    bool ExpectMembers(std::initializer_list<std::string_view> members);
    // "<file>: <where> field "<field>": <reason>" for a fault at the top of the file.
    void Error(std::string_view field, std::string_view reason);

    // The whole file as one value (a record, or any type a field can have). False when it is
    // unusable (reported); fields that were not read keep their value.
    template <class T>
    bool Read(T& out, RecordSource* source = nullptr)
    {
        return ReadValue({}, CodecFor<T>(), &out, source);
    }
    // One top-level member; false and nothing reported when the file does not give it.
    template <class T>
    bool Read(std::string_view member, T& out, RecordSource* source = nullptr)
    {
        return ReadValue(member, CodecFor<T>(), &out, source);
    }
    // A top-level list of records: each element is reported as "<member>[i] ("<name>")", and
    // an element that is not usable at all is left out.
    template <class R>
    std::vector<DataEntry<R>> ReadList(std::string_view member)
    {
        return ReadEntries<R>(member, false, {});
    }
    // A top-level object of named entries ({"cell-44": {...}}), in file order. With a `kind`
    // an entry is reported as "<kind> "<key>"" (records); without, as the field
    // "<member>.<key>" of the file (plain values).
    template <class R>
    std::vector<DataEntry<R>> ReadTable(std::string_view member, std::string_view kind = {})
    {
        return ReadEntries<R>(member, true, kind);
    }

private:
    using Sink = std::function<void*(RecordSource&&)>;
    bool ReadValue(std::string_view member, const FieldCodec* codec, void* out, RecordSource* source);
    void ReadEntries(std::string_view member, bool table, std::string_view kind, const FieldCodec* codec, const Sink& add);
    template <class R>
    std::vector<DataEntry<R>> ReadEntries(std::string_view member, bool table, std::string_view kind)
    {
        std::vector<DataEntry<R>> out;
        ReadEntries(member, table, kind, CodecFor<R>(), [&out](RecordSource&& source) -> void* {
            DataEntry<R>& r = out.emplace_back();
            r.source = std::move(source);
            return &r.value;
        });
        return out;
    }

    struct State;
    std::unique_ptr<State> s_;
};

} // namespace engine

