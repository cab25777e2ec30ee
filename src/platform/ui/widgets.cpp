/*
 * Works out UI rectangles from the live object tree and runs the handlers of buttons, sliders and
 * scroll views. A rectangle's size depends on the nearest canvas or rectangle above it, its
 * corners on that size, and hit tests and scrolling on those corners. Scroll position is not
 * stored: it is read back from where the content sits, and set by moving the content's object. A
 * drag needs beginDrag first, since drag measures from the pointer and content positions saved
 * there.
 */
#include "platform/ui/widgets.h"

#include <algorithm>

namespace bc {

namespace {

// Attaching goes through none of the setters that report a change, so the host is told here;
// otherwise a layout pass could skip the new component.
void watchForLayout(Object& o) {
  o.watchLayout();
  if (o.host()) o.host()->layoutChanged();
}

}  // namespace

void Canvas::onAttach() {
  watchForLayout(object());
}

// --- RectTransform ---

void RectTransform::onAttach() {
  watchForLayout(object());
}

Vec2 RectTransform::sizeIn(Vec2 parentSize) const {
  // With anchors 0 and 1 on x, a parent 1080 wide and a sizeDelta of -40, the width is 1040; equal
  // anchors leave just sizeDelta.
  return sizeDelta_ + (anchorMax_ - anchorMin_) * parentSize;
}

Vec2 RectTransform::parentSize() const {
  // Walked live rather than cached by the layout, so a parent resized by code shows at once.
  for (Object* p = object().parent(); p; p = p->parent()) {
    // The canvas is asked first because its object may carry a RectTransform too, whose size()
    // would look further up.
    if (auto* c = p->get<Canvas>()) return c->size;
    if (auto* r = p->get<RectTransform>()) return r->size();
  }
  return Vec2(0);
}

Vec2 RectTransform::size() const {
  return sizeIn(parentSize());
}

void RectTransform::setSize(Vec2 s) {
  // Inverse of sizeIn: a width of 1000 stretched across a 1080 parent stores -80.
  setSizeDelta(s - (anchorMax_ - anchorMin_) * parentSize());
}

Vec2 RectTransform::worldMin() const {
  const Vec3 pos = object().position();
  const Vec3 scale = object().lossyScale();
  const Vec2 extent = size() * Vec2(scale.x, scale.y);
  const Vec2 a = Vec2(pos.x, pos.y) - pivot_ * extent;
  return glm::min(a, a + extent);  // a negative scale flips the corners
}

Vec2 RectTransform::worldMax() const {
  const Vec3 pos = object().position();
  const Vec3 scale = object().lossyScale();
  const Vec2 extent = size() * Vec2(scale.x, scale.y);
  const Vec2 a = Vec2(pos.x, pos.y) - pivot_ * extent;
  return glm::max(a, a + extent);
}

bool RectTransform::contains(Vec2 p) const {
  const Vec2 lo = worldMin(), hi = worldMax();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void RectTransform::copyLayoutState(const RectTransform& from, bool parentCopiedToo) {
  const Object* srcParent = from.object().parent();
  // The source's state counts only if it was laid out under the parent it has now.
  if (!parentCopiedToo || !from.laidOut_ || !srcParent || from.lastParent_ != srcParent->id())
    return;  // a copy's root starts afresh where it was put
  lastAnchorRef_ = from.lastAnchorRef_;
  syncedAnchored_ = from.syncedAnchored_;
  laidOut_ = true;
  // Records the copy's own parent, so it must already be in place when this is called.
  lastParent_ = object().parent() ? object().parent()->id() : 0;
}

// --- Button ---

namespace {

// Index loops: a handler may add or remove entries of the list it was called from.
void runActions(const std::vector<Action>& actions) {
  for (size_t i = 0; i < actions.size(); ++i) {
    // A copy, since a handler that grows the list may move its storage during the call.
    const Action a = actions[i];
    a.invoke();
  }
}

void runListeners(const std::vector<std::function<void()>>& listeners) {
  for (size_t i = 0; i < listeners.size(); ++i) {
    const auto fn = listeners[i];  // a copy: the listener may clear the list it lives in
    if (fn) fn();
  }
}

}  // namespace

void Button::click() {
  if (!interactable) return;
  runActions(onClick);
  runListeners(listeners_);
}

// --- Slider ---

void Slider::setNormalized(float share) {
  const float v = minValue + std::clamp(share, 0.0f, 1.0f) * (maxValue - minValue);
  // A pointer held still gives the same value, so the actions do not run again.
  if (v == value) return;
  value = v;
  runActions(onValueChanged);
}

// --- ScrollView ---

const RectTransform* ScrollView::viewportRect() const {
  return viewport ? viewport : object().get<RectTransform>();
}

float ScrollView::normalized(int axis) const {
  const RectTransform* vp = viewportRect();
  if (!content || !vp) return 0;
  const Vec2 cMin = content->worldMin(), cMax = content->worldMax();
  const Vec2 vMin = vp->worldMin(), vMax = vp->worldMax();
  const float travel = (cMax[axis] - cMin[axis]) - (vMax[axis] - vMin[axis]);
  // Content that fits has no travel to divide by.
  if (travel <= 1e-4f) return 0;
  // Content 3000 long in a viewport of 1000 has a travel of 2000; with its low edge 500 below the
  // viewport's, this gives 0.25.
  return (vMin[axis] - cMin[axis]) / travel;
}

void ScrollView::setNormalized(int axis, float v) {
  const RectTransform* vp = viewportRect();
  if (!content || !vp) return;
  const Vec2 cMin = content->worldMin(), cMax = content->worldMax();
  const Vec2 vMin = vp->worldMin(), vMax = vp->worldMax();
  const float travel = (cMax[axis] - cMin[axis]) - (vMax[axis] - vMin[axis]);
  if (travel <= 1e-4f) return;
  const float wantMin = vMin[axis] - std::clamp(v, 0.0f, 1.0f) * travel;
  Vec3 pos = content->object().position();
  // Shifting by the low edge's error works for whatever pivot the content has.
  pos[axis] += wantMin - cMin[axis];
  content->object().setPosition(pos);
}

float ScrollView::horizontalNormalizedPosition() const {
  return normalized(0);
}
void ScrollView::setHorizontalNormalizedPosition(float v) {
  setNormalized(0, v);
}
float ScrollView::verticalNormalizedPosition() const {
  return normalized(1);
}
void ScrollView::setVerticalNormalizedPosition(float v) {
  setNormalized(1, v);
}

void ScrollView::beginDrag(Vec2 pointer) {
  dragging_ = true;
  dragStart_ = pointer;
  contentStart_ = content ? content->object().position() : Vec3(0);
  runActions(onBeginDrag);
  runListeners(beginListeners_);
}

void ScrollView::drag(Vec2 pointer) {
  const RectTransform* vp = viewportRect();
  if (!dragging_ || !content || !vp) return;
  // Measured from the start of the drag, so a pointer that overshot the end must come back before
  // the content moves again.
  const Vec2 delta = pointer - dragStart_;
  const Vec2 cMin = content->worldMin(), cMax = content->worldMax();
  const Vec2 vMin = vp->worldMin(), vMax = vp->worldMax();
  const Vec3 now = content->object().position();
  Vec3 pos = now;
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    const float travel = (cMax[axis] - cMin[axis]) - (vMax[axis] - vMin[axis]);
    // Also keeps the clamp's bounds in order, as a negative travel would swap them.
    if (!axes[axis] || travel <= 1e-4f) continue;
    // The content's low edge stays between vMin - travel (far end) and vMin (near end).
    const float offset = now[axis] - cMin[axis];
    // The low edge wanted before clamping. With vMin 0, offset 1500, a start at 1000 and a pointer
    // movement of 800 it is 300, which is held to 0, so the object lands at 1500.
    const float want = contentStart_[axis] + delta[axis] - offset;
    pos[axis] = std::clamp(want, vMin[axis] - travel, vMin[axis]) + offset;
  }
  if (pos != now) content->object().setPosition(pos);
}

void ScrollView::endDrag() {
  if (!dragging_) return;
  // Cleared before the handlers, which therefore see dragging() false and can call endDrag again
  // without effect.
  dragging_ = false;
  runActions(onEndDrag);
  runListeners(endListeners_);
}

}  // namespace bc
