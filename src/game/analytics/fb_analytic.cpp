/*
 * Activates the app through the social service, either directly when the scene object is created
 * or from the initialisation callback; without that service it does nothing.
 */
#include "game/analytics/fb_analytic.h"

#include "platform/log/log.h"
#include "platform/social/social.h"

namespace lh {

void FBAnalytic::OnCreate() {
    Social* social = world().service<Social>();
    if (!social) return;
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    social->Init(&FBAnalytic::InitCallback);
}

void FBAnalytic::InitCallback() {
    // Being static, the callback has no component to ask for its world, and there may be none.
    World* w = World::current();
    Social* social = w ? w->service<Social>() : nullptr;
    if (!social) return;
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    Log* log = w->service<Log>();
    (log ? *log : defaultLog()).warn("Failed to initialize the social SDK");
}

}  // namespace lh
