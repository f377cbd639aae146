// The platform world's component classes, registered with the game's so that scene files can use them.
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/look/look.h"
#include "platform/navigation/nav_components.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"
#include "platform/ui/ui.h"
#include "scene/scene_checks.h"

namespace lh {

void RegisterPlatformClasses() {
    RegisterPhysicsComponents();
    RegisterParticleComponents();
    RegisterCameraComponents();
    registerNavigationClasses();
    RegisterAnimationClasses();
    RegisterAudioClasses();
    RegisterUiClasses();
    registerSceneClass<Look>();  // with its load check of shape and limb names
}

}  // namespace lh
