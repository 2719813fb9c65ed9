// Game code that uses physics must not parse Bullet: every public physics header together,
// and not one Bullet header among what they bring in.

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#if defined(BT_BULLET_VERSION) || defined(BT_SCALAR_H)
#error "a public physics header includes Bullet; keep Bullet's types in the physics sources"
#endif
