#pragma once
// A stored hierarchy (a template file) ready to be instantiated any number of times.

#include <memory>

#include "engine/data/DataAsset.h"

namespace engine {

struct PreparedScene;

class ObjectTemplate : public DataAsset {
public:
    ObjectTemplate() = default;
    explicit ObjectTemplate(std::shared_ptr<const PreparedScene> plan) : plan_(std::move(plan)) {}

    const std::shared_ptr<const PreparedScene>& plan() const { return plan_; }

private:
    std::shared_ptr<const PreparedScene> plan_;
};

} // namespace engine
