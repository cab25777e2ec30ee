// Scene registration of the UI widgets and the picture loader their sprites use.
//
// Scene class names: Canvas, RectTransform, Image (bc::UiImage), Text, Button, Slider, AlphaGroup,
// ScrollView. Fields carry the members' names (widgets.h); enumerations are texts:
//   "alignment": "UpperLeft" ... "MiddleCenter" ... "LowerRight"
//   "fillMethod": "None" | "Horizontal" | "Vertical"
// sprites are Picture asset names, Slider.fill and ScrollView.viewport / content object paths,
// Button.onClick and ScrollView.onBeginDrag / onEndDrag lists of actions.
//
// installPictureLoader() gives Assets a loader for bc::Picture: PNG and JPEG files
// (platform/image); an SVG name ("icons/star.svg") loads the PNG the build rasterised from it
// ("icons/star.png" in the generated root, see tools/icons). A load reads the file and its header
// only; the pixels are decoded on first use (Picture), or with Ahead by the batch that loads a
// scene's pictures side by side, off the thread that draws. A missing picture, or one whose header
// is wrong, over the size cap or not a picture, is an error naming it, so a scene that refers to it
// does not load; a fault in the pixel data is found by the decode and logged by the reader (the
// renderer).
#pragma once

#include "platform/assets/assets.h"
#include "platform/scene/registry.h"

namespace bc {

void registerUiComponents(ComponentRegistry& registry);
enum class PictureDecoding { Ahead, WhenNeeded };
void installPictureLoader(Assets& assets, PictureDecoding decoding = PictureDecoding::Ahead);

}  // namespace bc
