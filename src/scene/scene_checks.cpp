/*
 * Keeps one process-wide table of scene checks, created on first use.
 */
#include "scene/scene_checks.h"

namespace lh {

SceneChecks& SceneChecks::instance() {
    static SceneChecks checks;
    return checks;
}

}  // namespace lh
