// User-interface widgets: the scene components of the UI.
//
// A Canvas root holds the UI. The canvas has a reference size of 1080 x 1920 and is scaled to the
// window matching its width (so the visible canvas height is 1080 * window height / width); its
// centre is the canvas origin, and UI world positions are canvas units, y up.
//
// RectTransform: a UI object's rectangle. Its size is sizeDelta, widened by the parent's size
// between anchorMin and anchorMax when they differ (stretching). Its pivot (0..1 within the
// rectangle) sits at the object's position. The object's local position is the authority: game
// code may set world positions of UI objects as of any object. anchoredPosition is the position
// relative to the anchor point in the parent; the layout applies it once at the first layout and
// keeps it when the parent's size changes (window resize), by moving the local position with the
// anchor point.
//
// Clicks: a press and a release over the same enabled, interactable Button (the topmost hit in
// drawing order: later siblings and children draw on top) invoke its onClick actions and listeners
// on release. Objects under an AlphaGroup with alpha 0 or blocksRaycasts false take no clicks.
// Scripted input "click <object path>" clicks that object's Button directly (active and
// interactable only), the same in headless and windowed runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/picture.h"
#include "platform/math/vec.h"
#include "platform/object/component.h"
#include "platform/scene/fields.h"

namespace bc {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };

class Canvas : public Component {
 public:
  Vec2 referenceSize{1080, 1920};
  int sortOrder = 0;
  // The canvas size the layout used last (width 1080, height from the window's aspect).
  Vec2 size{1080, 1920};
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f}, anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0};

  // The laid-out size in canvas units.
  Vec2 size() const { return size_; }
  // Sets the size (sizeDelta for non-stretched axes).
  void setSize(Vec2 s);
  // Corners in world (canvas) units: min (bottom-left) and max (top-right), ignoring rotation.
  Vec2 worldMin() const;
  Vec2 worldMax() const;
  bool contains(Vec2 canvasPoint) const;

  // Used by the layout pass.
  Vec2 size_{100, 100};
  Vec2 lastAnchorRef_{0};
  bool laidOut_ = false;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Component {
 public:
  std::shared_ptr<const Picture> sprite;  // a sprite asset or a downloaded picture
  Color color{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // with a fill method: the part shown, from the left (or bottom)
  bool raycastTarget = true;
  bool preserveAspect = false;
};

class Text : public Component {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 40;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.2f;
};

class Button : public Component {
 public:
  std::vector<Action> onClick;  // from the scene
  bool interactable = true;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  bool pressed = false;  // the pointer went down on it and has not been released

  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  // Runs the scene actions, then the code listeners.
  void click();

 private:
  std::vector<std::function<void()>> listeners_;
};

class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1, value = 0;
  bool interactable = false;  // the game's bars are display-only
  Image* fill = nullptr;      // optional: shown as fillAmount = normalized value
  float normalized() const { return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0; }
};

class AlphaGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// A scroll view: `viewport` clips, `content` moves. Dragging with the pointer moves the content
// (no inertia: the game decides where it glides). normalizedPosition: 0 = left (bottom) end,
// 1 = right (top) end of the content's travel.
class ScrollView : public Component {
 public:
  RectTransform* viewport = nullptr;
  RectTransform* content = nullptr;
  bool horizontal = true;
  bool vertical = false;
  std::vector<Action> onBeginDrag, onEndDrag;

  float horizontalNormalizedPosition() const;
  void setHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const;
  void setVerticalNormalizedPosition(float v);
  bool dragging() const { return dragging_; }

  void addBeginDragListener(std::function<void()> fn) { beginListeners_.push_back(std::move(fn)); }
  void addEndDragListener(std::function<void()> fn) { endListeners_.push_back(std::move(fn)); }

  // Used by the UI system.
  void beginDrag(Vec2 pointer);
  void drag(Vec2 pointer);
  void endDrag();

 private:
  bool dragging_ = false;
  Vec2 dragStart_{0};
  Vec3 contentStart_{0};
  std::vector<std::function<void()>> beginListeners_, endListeners_;
};

}  // namespace bc
