// The widget helpers every panel uses: show or hide an object, set a label, colour a price by whether the
// wallet covers it. Each takes an absent widget as nothing to do.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "platform/ui/widgets.h"

namespace lh {

void Show(GameObject* obj, bool on);
void Show(const Ref<GameObject>& obj, bool on);
void SetText(const Ref<Text>& label, const std::string& text);

// White, with alpha 80 of 255 when the price cannot be paid.
glm::vec4 PriceColour(bool affordable);
// A buy button's price art (the button's own image, the currency's picture) and its price label, at
// PriceColour's alpha. Only the alpha changes: a green button stays green, dimmed.
void ColourPrice(const std::vector<Ref<Image>>& images, Text* label, bool affordable);

}  // namespace lh
