#pragma once
// Data assets and object templates by content path, each loaded once and kept for the whole
// run. Preparation (reading and checking files) is thread-safe; creating the asset objects
// happens on the main thread, in Load and LoadTemplate.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/Ref.h"
#include "engine/data/DataAsset.h"
#include "engine/data/ObjectTemplate.h"

namespace engine {

struct PreparedAsset; // engine/data/PreparedScene.h

class AssetDatabase {
public:
    // {"type": "GameConfigurationWorld", ...fields}; none (after one error line) when the
    // file is unusable or holds another type.
    template <class T>
    static Ref<T> Load(std::string_view path)
    {
        if constexpr (std::is_base_of_v<ObjectTemplate, T>) {
            return LoadTemplate(path);
        } else {
            DataAsset* a = LoadAsset(path, typeid(T)).get();
            return Ref<T>(a ? dynamic_cast<T*>(a) : nullptr);
        }
    }
    // `expected` is the C++ type the caller needs (typeid(DataAsset) for any).
    static Ref<DataAsset> LoadAsset(std::string_view path, const std::type_info& expected);
    static Ref<ObjectTemplate> LoadTemplate(std::string_view path);

    // Thread-safe checks used by the scene reader; the results are cached.
    static std::shared_ptr<const PreparedAsset> PrepareAsset(std::string_view path, std::string* reason = nullptr);

    // Forgets every cached file and destroys the asset objects (tests, content reloads).
    static void Clear();
};

} // namespace engine
