/*
 * Fills the registry with the platform's components: colliders and bodies get their field lists
 * here, while audio, UI and render components come from their own register functions.
 */
#include "app/platform_components.h"

#include "platform/audio/register_audio.h"
#include "platform/physics/collider.h"
#include "platform/render/render_fields.h"
#include "platform/ui/ui_components.h"

namespace {

struct ColliderFields {
  static void describe(bc::Fields<bc::Collider>& f) {
    f("center", &bc::Collider::center)("size", &bc::Collider::size)("isTrigger",
                                                                    &bc::Collider::isTrigger);
  }
};

struct BodyFields {
  static void describe(bc::Fields<bc::Body>& f) {
    f("useGravity", &bc::Body::useGravity)("velocity", &bc::Body::velocity)("gravity",
                                                                            &bc::Body::gravity);
  }
};

// T is the component class and D a struct whose static describe lists T's fields, which keeps the
// lists outside the physics classes.
template <class T, class D>
void addWith(bc::ComponentRegistry& r, const char* name) {
  bc::ClassInfo& info = r.add<T>(name);
  bc::Fields<T> f(info);
  D::describe(f);
}

}  // namespace

namespace beatcar {

void registerPlatformComponents(bc::ComponentRegistry& registry) {
  // The registered name is BoxCollider, not the C++ name Collider, so a lookup by name must use
  // the former.
  addWith<bc::Collider, ColliderFields>(registry, "BoxCollider");
  addWith<bc::Body, BodyFields>(registry, "Body");
  bc::registerAudioComponents(registry);
  bc::registerUiComponents(registry);
  bc::registerRenderComponents(registry);
}

}  // namespace beatcar
