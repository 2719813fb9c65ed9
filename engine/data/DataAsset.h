#pragma once
// Base of authored records loaded from content/assets (world configurations, dialogue set-ups,
// moods). Assets live for the whole run, owned by the AssetDatabase.

#include <string>

#include "engine/core/Object.h"

namespace engine {

class DataAsset : public Object {
public:
    DataAsset() = default;
    ~DataAsset() override = default;

    std::string name; // from the file's "name", else the file name without extension
    std::string path; // content path it was loaded from; empty for assets made in code
};

} // namespace engine
