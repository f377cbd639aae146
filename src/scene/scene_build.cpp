// A parsed scene made into live objects of a world, with file references pointed at what was built.
#include "scene/scene_file.h"
#include "scene/scene_load.h"

namespace lh {

namespace {
// Points the prototypes' file references at the objects built for them.
class FileRefRemap final : public NullVisitor {
public:
    explicit FileRefRemap(const std::vector<ObjectId>& ids) : ids_(ids) {}
    void visitRef(std::string_view, RefBase& r, const RefKind&, const FieldInfo&) override {
        // A file reference is marked by its special generation, and its index is a position in the
        // file's object list. Other ids stay untouched. Only the id changes, so the rest of the
        // reference is kept.
        if (r.id.valid() && r.id.generation == kFileRefGeneration && r.id.index < ids_.size())
            r.id = ids_[r.id.index];
    }

private:
    const std::vector<ObjectId>& ids_;
};
}  // namespace

void Build(World& world, const SceneFile& file) {
    World* previous = World::current();
    world.makeCurrent();
    const auto& defs = file.objects();
    std::vector<GameObject*> made(defs.size(), nullptr);
    std::vector<ObjectId> ids(defs.size());
    // A parent must stand before its children in the list: made[def.parent] is still null for an
    // object not built yet.
    for (size_t i = 0; i < defs.size(); ++i) {
        const ObjectDef& def = defs[i];
        GameObject* parent = def.parent >= 0 ? made[def.parent] : nullptr;
        GameObject& o = world.createObject(def.name, parent, def.isTemplate);
        o.transform().localPosition = def.position;
        o.transform().localRotation = def.rotation;
        o.transform().localScale = def.scale;
        if (!def.active) o.SetActive(false);
        // The prototypes are cloned, so the file stays unchanged and can be built again.
        for (const auto& proto : def.components) o.addComponentRaw(proto->cloneComponent());
        made[i] = &o;
        ids[i] = o.id();
    }
    // References can point forward to objects later in the file, so they are remapped once every
    // id is known.
    FileRefRemap remap(ids);
    for (GameObject* o : made)
        for (const auto& c : o->components()) c->Describe(remap);
    if (previous && previous != &world) previous->makeCurrent();
}

World::SceneBuilder SceneBuilderFor(std::shared_ptr<const SceneFile> file) {
    // The lambda shares ownership of the file, keeping it alive as long as the builder. Scene
    // indexes other than 0 build nothing.
    return [file = std::move(file)](World& world, int index) {
        if (index == 0 && file) Build(world, *file);
    };
}

}  // namespace lh
