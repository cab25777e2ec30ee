// User-interface widgets: the scene components of the UI.
//
// A Canvas on a root object holds the UI; the canvas object's own widgets need a RectTransform
// too, which the layout sizes to the canvas. The canvas has a reference size of 1080 x 1920 and is
// scaled to the window matching its width (so the visible canvas height is 1080 * window height /
// width); its centre is the canvas origin, and UI world positions are canvas units, y up. The
// Canvas object itself stays at the world origin.
//
// RectTransform: a UI object's rectangle. Its size is sizeDelta, widened by the parent's size
// between anchorMin and anchorMax when they differ (stretching); size() is always live, so a
// resize of a parent shows in its children at once. Its pivot (0..1 within the rectangle) sits at
// the object's position; the local position is relative to the parent's pivot. An object without a
// RectTransform passes its parent's rectangle through to its children.
//
// The object's local position is the authority: game code may set world positions of UI objects
// as of any object, and the layout never overwrites them. anchoredPosition is the position
// relative to the anchor point in the parent (the point between the anchors weighted by the
// pivot). The layout (platform/ui/ui_system.h) applies it once at the first layout and then only
// moves a UI object when that anchor point moves (parent resized, window resized), by the same
// amount, so anchoredPosition is kept. In detail:
// - Scene objects and the inside of templates are placed by anchoredPosition (default 0) when the
//   scene opens, before any creation handler runs; the scene's "position" x and y of a UI object
//   are therefore overridden (its z is kept). A template's root keeps its scene position: its
//   parent is known only when it is copied.
// - Copies, and objects made or re-parented by code, keep the position they have when the layout
//   first sees them in their parent (the source's position, or where the code put them).
// - Afterwards anchoredPosition holds the value of the last layout; setting it moves the object
//   at the next layout.
//
// Clicks: a press and a release over the same enabled, interactable Button (the topmost hit in
// drawing order: later siblings and children draw on top) invoke its onClick actions and listeners
// on release. Hits land on enabled Images with raycastTarget and on the rectangles of enabled
// Buttons that have no Image, never on Text; a hit on an object without a Button goes to the
// nearest Button above it, and stops there (a dialog's backdrop shields the buttons behind it).
// Objects under an AlphaGroup with alpha 0 or blocksRaycasts false take no hits; under one with
// interactable false, buttons do not click. Scripted input "click <object path>" clicks that
// object's Button directly (active, enabled and interactable only), the same in headless and
// windowed runs.
//
// The image widget is UiImage in C++ (bc::Image is the decoded pixel buffer); scene files call it
// "Image".
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/picture.h"
#include "platform/math/vec.h"
#include "platform/object/component.h"
#include "platform/object/object_host.h"
#include "platform/scene/fields.h"

namespace bc {

class UiSystem;

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Canvas : public Component {
 public:
  Vec2 referenceSize{1080, 1920};
  int sortOrder = 0;  // canvases draw in ascending order; equal orders in tree order
  // The canvas size the layout used last (width 1080, height from the window's aspect).
  Vec2 size{1080, 1920};

  // A new canvas is a new UI tree: its objects watch for layout from now on.
  void onAttach() override;
};

// Its fields are set through setters, which tell the host (ObjectHost::layoutVersion), and so
// do moves of its object (not turns or scales): a layout pass that sees nothing told skips it.
class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void setAnchorMin(Vec2 v) { anchorMin_ = v, changed(); }
  void setAnchorMax(Vec2 v) { anchorMax_ = v, changed(); }
  void setAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max, changed(); }
  void setPivot(Vec2 v) { pivot_ = v, changed(); }
  void setSizeDelta(Vec2 v) { sizeDelta_ = v, changed(); }
  void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v, changed(); }

  void onAttach() override;

  // The size in canvas units, from sizeDelta and the parent's current size.
  Vec2 size() const;
  // Sets the size (sizeDelta for non-stretched axes; for stretched axes the part beyond the
  // stretch). Takes effect at once, for this rectangle and every child of it.
  void setSize(Vec2 s);
  // Corners in world (canvas) units: min (bottom-left) and max (top-right), ignoring rotation.
  // The object's scale applies.
  Vec2 worldMin() const;
  Vec2 worldMax() const;
  bool contains(Vec2 canvasPoint) const;

  // The size of the rectangle this one is laid out in (the parent's, or the canvas's).
  Vec2 parentSize() const;
  // The size for a given parent size.
  Vec2 sizeIn(Vec2 parentSize) const;

  // Used by copies: a rectangle inside a copied tree (its parent copied too) takes the source's
  // layout state, so it moves with the copy's parent as the source would have.
  void copyLayoutState(const RectTransform& from, bool parentCopiedToo);

 private:
  friend class UiSystem;
  void changed() {
    if (ObjectHost* h = attached() ? object().host() : nullptr) h->layoutChanged();
  }

  Vec2 anchorMin_{0.5f}, anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 sizeDelta_{100, 100};
  Vec2 anchoredPosition_{0};
  Vec2 lastAnchorRef_{0};    // anchor point in the parent at the last layout
  Vec2 syncedAnchored_{0};   // anchoredPosition as the last layout wrote it
  ObjectId lastParent_ = 0;  // the parent of the last layout: a new one starts afresh
  bool laidOut_ = false;
};

enum class FillMethod { None, Horizontal, Vertical };

class UiImage : public Component {
 public:
  std::shared_ptr<const Picture> sprite;  // a sprite asset or a downloaded picture; null: colour
  Color color{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // with a fill method: the part shown, from the left (or bottom)
  bool raycastTarget = true;
  bool preserveAspect = false;  // fit the sprite inside the rectangle, centred
};

class Text : public Component {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 40;  // canvas units
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.2f;
  // Text that does not fit the rectangle is cut where it still fits and ends in "…".
  bool ellipsis = false;

  // What is drawn: the text, or with `ellipsis` its cut form as of the last draw.
  const std::string& shownText() const { return ellipsis && fitFrom_ == text ? fitted_ : text; }

 private:
  friend class UiSystem;
  // The cut form and what it was made from; made again only when one of these changes.
  mutable std::string fitted_, fitFrom_;
  mutable Vec2 fitBox_{-1, -1};
  mutable int fitFontSize_ = 0;
  mutable bool fitWrap_ = true;
  mutable float fitLineSpacing_ = 0;
};

class Button : public Component {
 public:
  std::vector<Action> onClick;  // from the scene
  bool interactable = true;
  // The page's main button (start, resume, confirm): Enter clicks the topmost one shown.
  bool primary = false;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};  // multiplies the button's own Image while pressed
  bool pressed = false;  // the pointer went down on it and has not been released

  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  // Runs the scene actions, then the code listeners; nothing when not interactable. Listeners may
  // add or remove listeners while they run.
  void click();

 private:
  std::vector<std::function<void()>> listeners_;
};

// A display bar. With a `fill` image, the UI system writes the normalised value into the image's
// fillAmount whenever the value (or its range) changes, so code that sets the fill amount directly
// keeps it while the slider stands still. A fill image without a fill method gets Horizontal.
// A slider. Display-only by default (the game's progress bars); an interactable one is set by the
// pointer: a press on it (or on anything inside it) puts the value where the pointer is across
// its rectangle, and it follows the pointer until the release, running onValueChanged after
// every change.
class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1, value = 0;
  bool interactable = false;
  UiImage* fill = nullptr;             // optional: shown as fillAmount = normalized value
  std::vector<Action> onValueChanged;  // from the scene

  // Sets the value at `share` (0..1, held to it) of the way from min to max; runs onValueChanged
  // when the value changes.
  void setNormalized(float share);
  float normalized() const {
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0;
  }

 private:
  friend class UiSystem;
  float mirrored_ = std::numeric_limits<float>::quiet_NaN();  // normalized() last written to fill
};

class AlphaGroup : public Component {
 public:
  float alpha = 1;  // multiplies the colour alpha of everything below
  // The groups above do not fade this one (their hit and interactable rules still apply): a
  // solid part of a faded page.
  bool ignoreParentGroups = false;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// A scroll view: `viewport` clips, `content` moves. Dragging with the pointer moves the content
// by the pointer's movement along the enabled axes, within its travel (content size minus viewport
// size; no inertia, no overshoot: the game decides where it glides). normalizedPosition: 0 = left
// (bottom) end, 1 = right (top) end of the content's travel; 0 when the content fits. Setters clamp
// to 0..1. Without a viewport the scroll view's own rectangle is the viewport.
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

  // Used by the UI system. beginDrag runs onBeginDrag then its listeners; endDrag (only while
  // dragging) runs onEndDrag then its listeners.
  void beginDrag(Vec2 pointer);
  void drag(Vec2 pointer);
  void endDrag();

  // The viewport's rectangle (the scroll view's own without a viewport); null without either.
  const RectTransform* viewportRect() const;

 private:
  float normalized(int axis) const;
  void setNormalized(int axis, float v);

  bool dragging_ = false;
  Vec2 dragStart_{0};
  Vec3 contentStart_{0};
  std::vector<std::function<void()>> beginListeners_, endListeners_;
};

}  // namespace bc
