#include "engine/physics/Collision.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace engine {

SceneObject* Collision::sceneObject() const
{
    Collider* c = collider.get();
    return c ? c->sceneObject() : nullptr;
}

Transform* Collision::transform() const
{
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

} // namespace engine
