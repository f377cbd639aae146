/*
 * Hands one registry to the registration function of each platform service folder in turn, from
 * physics to look. It holds no state, so a new folder's classes join the platform set through
 * another call here.
 */
#include "platform/platform_classes.h"

#include "engine/registry.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/look/look.h"
#include "platform/navigation/nav_components.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"
#include "platform/ui/ui.h"

namespace lh {

void registerPlatformClasses(ClassRegistry& r) {
    registerPhysicsClasses(r);
    registerParticleClasses(r);
    registerCameraClasses(r);
    registerNavigationClasses(r);
    registerAnimationClasses(r);
    registerAudioClasses(r);
    registerUiClasses(r);
    registerLookClasses(r);
}

}  // namespace lh
