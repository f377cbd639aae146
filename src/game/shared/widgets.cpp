/*
 * Panels call these to switch objects, set labels and dim prices. The Ref overload of Show
 * resolves its object and passes it on, and ColourPrice takes its alpha from PriceColour, about
 * 0.31 when unaffordable.
 */
#include "game/shared/widgets.h"

namespace lh {

void Show(GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

void Show(const Ref<GameObject>& obj, bool on) {
    Show(obj.get(), on);
}

void SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

glm::vec4 PriceColour(bool affordable) {
    return {1.0f, 1.0f, 1.0f, affordable ? 1.0f : 80.0f / 255.0f};
}

void ColourPrice(const std::vector<Ref<Image>>& images, Text* label, bool affordable) {
    const float alpha = PriceColour(affordable).a;
    for (const Ref<Image>& img : images)
        if (Image* i = img.get()) i->color.a = alpha;
    if (label) label->color.a = alpha;
}

}  // namespace lh
