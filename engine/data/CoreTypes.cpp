// Registrations for engine classes whose sources live outside engine/data: the Transform (so
// refs can name it, though the loader sets it from "transform" only) and the DataAsset base.

#include "engine/core/Transform.h"
#include "engine/data/DataAsset.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {
const bool transformRegistered =
    detail::RegisterObjectType<Transform, Component>("Transform", [](detail::Registrar&) {}, false);
} // namespace

ENGINE_FIELDS(DataAsset, Object, name)

} // namespace engine
