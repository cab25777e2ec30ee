// Scene registration of the UI widgets and the picture loader their sprites use.
//
// Scene class names: Canvas, RectTransform, Image (bc::UiImage), Text, Button, Slider, AlphaGroup,
// ScrollView. Fields carry the members' names (widgets.h); enumerations are texts:
//   "alignment": "UpperLeft" ... "MiddleCenter" ... "LowerRight"
//   "fillMethod": "None" | "Horizontal" | "Vertical"
// sprites are Picture asset names, Slider.fill and ScrollView.viewport / content object paths,
// Button.onClick and ScrollView.onBeginDrag / onEndDrag lists of actions.
//
// installPictureLoader() gives Assets a loader for bc::Picture: PNG and JPEG files are decoded
// (platform/image); an SVG name ("icons/star.svg") loads the PNG the build rasterised from it
// ("icons/star.png" in the generated root, see tools/icons). A missing or undecodable picture is an
// error naming it, so a scene that refers to it does not load.
#pragma once

#include "platform/assets/assets.h"
#include "platform/scene/registry.h"

namespace bc {

void registerUiComponents(ComponentRegistry& registry);
void installPictureLoader(Assets& assets);

}  // namespace bc
