// The platform world's component classes, registered with the game's so that scene files can use them.
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/navigation/nav_components.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"
#include "platform/ui/ui.h"

namespace lh {

void RegisterPlatformClasses() {
    RegisterPhysicsComponents();
    RegisterParticleComponents();
    RegisterCameraComponents();
    registerNavigationClasses();
    RegisterAnimationClasses();
    RegisterAudioClasses();
    RegisterUiClasses();
}

}  // namespace lh
