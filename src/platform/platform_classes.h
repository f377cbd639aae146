// The platform's component classes: one call that registers the classes of every service folder, each
// through that folder's register<Service>Classes(ClassRegistry&). The game calls it before its own classes.
#pragma once

namespace lh {

class ClassRegistry;

// Registers every platform component class with `r`, Look with its load check. Safe to call more than once.
void registerPlatformClasses(ClassRegistry& r);

}  // namespace lh
