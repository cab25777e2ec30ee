#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/canvas_frame.h"
#include "platform/lang/catalogue.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/text/font.h"
#include "platform/text/glyph_atlas.h"
#include "platform/tween/tween.h"

namespace bc {

namespace {

constexpr float kFar = 1e9f;

TextStyle styleFor(const Text& t) {
  TextStyle s;
  s.pixelSize = std::clamp(t.fontSize, 1, Font::kMaxPixelSize);
  s.lineSpacing = t.lineSpacing;
  s.wrap = t.wrap;
  const int a = static_cast<int>(t.alignment);
  s.h = static_cast<HAlign>(a % 3);  // Left, Center, Right in each row of TextAlign
  s.v = static_cast<VAlign>(a / 3);  // Upper, Middle, Lower rows
  return s;
}

bool overlaps(Vec2 aMin, Vec2 aMax, Vec2 bMin, Vec2 bMax) {
  return aMin.x < bMax.x && aMax.x > bMin.x && aMin.y < bMax.y && aMax.y > bMin.y;
}

bool inside(Vec2 p, Vec2 lo, Vec2 hi) {
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

// Turn about z of a UI object, from where its x axis points.
float turnOf(const Object& o) {
  const Vec3 r = o.right();
  return std::atan2(r.y, r.x);
}

// True when no enabled AlphaGroup at or above `o` turns interaction off.
bool groupsInteractable(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (auto* g = p->get<AlphaGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

void UiSystem::setWindowSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The canvas lays out in its frame: a window wider or taller than the canvas range has bars.
  const CanvasFrame f = canvasFrame({static_cast<float>(width), static_cast<float>(height)});
  frameW_ = f.size.x;
  frameH_ = f.size.y;
}

Vec2 UiSystem::canvasSize(Vec2 referenceSize) const {
  return {referenceSize.x, referenceSize.x * frameH_ / frameW_};
}

// --- layout ---

bool UiSystem::findTrees(World& world) {
  // Every object of the trees watches for layout, so a change of their shape moves the layout
  // version too: other changes of the world's structure (the 3D part) keep placed_.
  bool fresh = &world == placedWorld_ && (world.structureVersion() == placedVersion_ ||
                                          world.layoutVersion() == placedLayout_);
  for (size_t i = 0; fresh && i < canvases_.size(); ++i)
    fresh = canvases_[i]->get<Canvas>()->sortOrder == canvasOrders_[i];
  if (fresh) return false;
  // Canvases are roots: the search stays off the (much larger) 3D part of the scene.
  canvases_.clear();
  for (auto& r : world.roots()) {
    if (!r->get<Canvas>() || r->destroyed()) continue;
    // Insertion keeps tree order among equal sort orders and, unlike stable_sort, never
    // allocates.
    const int order = r->get<Canvas>()->sortOrder;
    auto at = canvases_.end();
    while (at != canvases_.begin() && (*(at - 1))->get<Canvas>()->sortOrder > order) --at;
    canvases_.insert(at, r.get());
  }
  canvasOrders_.clear();
  placed_.clear();
  sliders_.clear();
  for (Object* c : canvases_) {
    canvasOrders_.push_back(c->get<Canvas>()->sortOrder);
    addTree(*c, -1);
  }
  canvasSizes_.assign(canvases_.size(), Vec2(-1));  // no size yet: the next pass lays out
  placedWorld_ = &world;
  placedVersion_ = world.structureVersion();
  return true;
}

bool UiSystem::placedInputsKept(const World& world) const {
  if (world.layoutVersion() != placedLayout_) return false;
  for (size_t i = 0; i < canvases_.size(); ++i)
    if (canvasSize(canvases_[i]->get<Canvas>()->referenceSize) != canvasSizes_[i]) return false;
  return true;
}

void UiSystem::addTree(Object& obj, int parent) {
  obj.watchLayout();
  const int index = static_cast<int>(placed_.size());
  placed_.push_back({&obj, obj.get<RectTransform>(), parent < 0 ? obj.get<Canvas>() : nullptr,
                     parent, parent < 0 ? 0 : obj.parent()->id()});
  if (auto* s = obj.get<Slider>()) sliders_.push_back(s);
  for (auto& ch : obj.children()) addTree(*ch, index);
}

void UiSystem::markHeld(const Object& obj, bool active) {
  const ObjectId id = obj.id();
  if (pressed_ && pressed_.id == id) pressed_.seen = true, pressed_.seenActive = active;
  if (scroll_ && scroll_.id == id) scroll_.seen = true, scroll_.seenActive = active;
  if (slider_ && slider_.id == id) slider_.seen = true, slider_.seenActive = active;
}

void UiSystem::layout(World& world) {
  layoutAt(world, false);
}

void UiSystem::layoutAt(World& world, bool opening) {
  const bool rebuilt = findTrees(world);
  pressed_.seen = pressed_.seenActive = scroll_.seen = scroll_.seenActive = false;
  slider_.seen = slider_.seenActive = false;
  // Only a held press, drag or slider asks which objects are there and shown.
  const bool holding = pressed_ || scroll_ || slider_;
  // A pass over unchanged inputs writes what is already there: most frames have nothing to do.
  if (!opening && !rebuilt && !holding && placedInputsKept(world)) return;
  placing_ = opening;
  live_ = true;
  tweens_ = &world.tweens();
  size_t canvasIndex = 0;
  for (Placed& p : placed_) {
    if (p.parent < 0) {
      Canvas& canvas = *p.canvas;
      canvas.size = canvasSizes_[canvasIndex++] = canvasSize(canvas.referenceSize);
      p.childSize = canvas.size;
      p.childPivot = Vec2(0.5f);
      if (RectTransform* rt = p.rect) {
        rt->sizeDelta_ = canvas.size;
        rt->laidOut_ = true;
        p.childPivot = rt->pivot_;
      }
      p.carried = Vec3(0);
      if (holding) markHeld(*p.object, p.active = p.object->activeInHierarchy());
      continue;
    }
    const Placed& up = placed_[static_cast<size_t>(p.parent)];
    if (holding) markHeld(*p.object, p.active = up.active && p.object->activeSelf());
    p.carried = up.carried;
    place(*p.object, p.rect, p.parentId, up.childSize, up.childPivot, p.carried, p.childSize,
          p.childPivot);
  }
  if (opening) {
    // The inside of each template is placed once, so copies start from a laid-out tree.
    live_ = false;
    for (auto& root : world.templates().roots()) {
      const auto* rt = root->get<RectTransform>();
      const Vec2 size = rt ? rt->sizeIn(Vec2(0)) : Vec2(0);
      const Vec2 pivot = rt ? rt->pivot_ : Vec2(0.5f);
      for (auto& ch : root->children()) layoutTemplate(*ch, size, pivot);
    }
    live_ = true;
  }
  placing_ = false;
  placedLayout_ = world.layoutVersion();  // the pass's own moves included
}

void UiSystem::layoutTemplate(Object& obj, Vec2 parentSize, Vec2 parentPivot) {
  Vec3 carried(0);
  Vec2 childSize, childPivot;
  place(obj, obj.get<RectTransform>(), obj.parent()->id(), parentSize, parentPivot, carried,
        childSize, childPivot);
  for (auto& ch : obj.children()) layoutTemplate(*ch, childSize, childPivot);
}

void UiSystem::place(Object& obj, RectTransform* rt, ObjectId parentId, Vec2 parentSize,
                     Vec2 parentPivot, Vec3& carried, Vec2& childSize, Vec2& childPivot) {
  childSize = parentSize;
  childPivot = parentPivot;
  Vec3 ownShift(0);
  if (rt) {
    // The pivot-weighted point between the anchors, in the parent's space (origin at its pivot).
    const Vec2 anchor = glm::mix(rt->anchorMin_, rt->anchorMax_, rt->pivot_);
    const Vec2 ref = -parentPivot * parentSize + anchor * parentSize;
    const Vec3 local = obj.localPosition();
    Vec3 want = local;
    if (!rt->laidOut_ || rt->lastParent_ != parentId) {
      // Only the scene as loaded is placed; copies and code-made objects stay where they are.
      if (placing_ && !rt->laidOut_) {
        want.x = ref.x + rt->anchoredPosition_.x;
        want.y = ref.y + rt->anchoredPosition_.y;
      }
      rt->laidOut_ = true;
      rt->lastParent_ = parentId;
    } else if (rt->anchoredPosition_ != rt->syncedAnchored_) {
      want.x = ref.x + rt->anchoredPosition_.x;  // code assigned anchoredPosition
      want.y = ref.y + rt->anchoredPosition_.y;
    } else if (ref != rt->lastAnchorRef_) {
      // The anchors moved (a resize): the object keeps its place relative to them, and so do
      // the tweens that move it and the objects below it.
      want.x += ref.x - rt->lastAnchorRef_.x;
      want.y += ref.y - rt->lastAnchorRef_.y;
      const Vec3 before = obj.position();
      obj.setLocalPosition(want);
      carried += obj.position() - before;
      ownShift = want - local;
    }
    if (want != local) obj.setLocalPosition(want);
    rt->lastAnchorRef_ = ref;
    rt->anchoredPosition_ = rt->syncedAnchored_ = Vec2(want.x, want.y) - ref;
    childSize = rt->sizeIn(parentSize);
    childPivot = rt->pivot_;
  }
  if (live_ && (carried != Vec3(0) || ownShift != Vec3(0)))
    tweens_->shiftMoves(obj, carried, ownShift);
}

void UiSystem::syncSliders() {
  for (Slider* s : sliders_) {
    if (!s->fill) continue;
    const float n = std::clamp(s->normalized(), 0.0f, 1.0f);
    if (n == s->mirrored_) continue;  // NaN at first: always written once
    s->fill->fillAmount = n;
    if (s->fill->fillMethod == FillMethod::None) s->fill->fillMethod = FillMethod::Horizontal;
    s->mirrored_ = n;
  }
}

// --- the drawn tree ---

void UiSystem::collectNodes() {
  nodes_.clear();
  clips_.clear();
  for (Object* c : canvases_)
    if (c->activeInHierarchy()) collectNode(*c, -1, Vec2(-kFar), Vec2(kFar), 1, true, true);
}

void UiSystem::collectNode(Object& obj, int parent, Vec2 clipMin, Vec2 clipMax, float alpha,
                           bool raycastable, bool interactable) {
  if (!obj.activeSelf()) return;
  if (auto* g = obj.get<AlphaGroup>(); g && g->enabled()) {
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    if (g->alpha <= 0 || !g->blocksRaycasts) raycastable = false;
    if (!g->interactable) interactable = false;
  }
  for (const Clip& c : clips_) {
    if (c.object != &obj) continue;
    clipMin = glm::max(clipMin, c.min);
    clipMax = glm::min(clipMax, c.max);
  }
  int index = parent;
  if (auto* rt = obj.get<RectTransform>()) {
    nodes_.push_back({&obj, rt, parent, rt->worldMin(), rt->worldMax(), clipMin, clipMax, alpha,
                      raycastable && alpha > 0, interactable});
    index = static_cast<int>(nodes_.size()) - 1;
  }
  if (auto* sv = obj.get<ScrollView>(); sv && sv->enabled()) {
    if (const RectTransform* vp = sv->viewportRect()) {
      const Vec2 lo = vp->worldMin(), hi = vp->worldMax();
      if (sv->viewport && &sv->viewport->object() != &obj)
        clips_.push_back({&sv->viewport->object(), lo, hi});
      if (sv->content) clips_.push_back({&sv->content->object(), lo, hi});
    }
  }
  for (auto& ch : obj.children())
    collectNode(*ch, index, clipMin, clipMax, alpha, raycastable, interactable);
}

// --- pointer and clicks ---

int UiSystem::hitTest(Vec2 p) const {
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    if (!n.raycastable || !inside(p, n.min, n.max) || !inside(p, n.clipMin, n.clipMax)) continue;
    // A picture decides by its raycastTarget; a button without one is hit on its rectangle.
    if (auto* img = n.object->get<UiImage>()) {
      if (img->enabled() && img->raycastTarget) return i;
    } else if (auto* btn = n.object->get<Button>(); btn && btn->enabled()) {
      return i;
    }
  }
  return -1;
}

Button* UiSystem::buttonFor(int node) const {
  for (int i = node; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    if (auto* b = n.object->get<Button>(); b && b->enabled())
      return b->interactable && n.interactable ? b : nullptr;  // the nearest button takes it
  }
  return nullptr;
}

ScrollView* UiSystem::scrollViewFor(int node, Vec2 p) const {
  if (node >= 0) {
    for (int i = node; i >= 0; i = nodes_[static_cast<size_t>(i)].parent)
      if (auto* sv = nodes_[static_cast<size_t>(i)].object->get<ScrollView>(); sv && sv->enabled())
        return sv;
    return nullptr;
  }
  // Nothing drawn was hit: a view whose viewport is bare still scrolls.
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    auto* sv = n.object->get<ScrollView>();
    if (!sv || !sv->enabled() || !n.raycastable || !inside(p, n.clipMin, n.clipMax)) continue;
    if (const RectTransform* vp = sv->viewportRect(); vp && vp->contains(p)) return sv;
  }
  return nullptr;
}

int UiSystem::sliderFor(int node) const {
  for (int i = node; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    if (auto* s = n.object->get<Slider>(); s && s->enabled())
      return s->interactable && n.interactable ? i : -1;
  }
  return -1;
}

void UiSystem::moveSlider(Vec2 p) {
  const float width = sliderMax_.x - sliderMin_.x;
  if (width > 0) slider_.component->setNormalized((p.x - sliderMin_.x) / width);
}

void UiSystem::releasePress() {
  if (pressed_) pressed_.component->pressed = false;
  pressed_.reset();
}

void UiSystem::handlePointer(const InputState& in) {
  const Vec2 p = in.pointer;
  if (slider_ && !slider_.seenActive) slider_.reset();
  if (in.pointerPressed) {
    slider_.reset();
    const int hit = hitTest(p);
    if (const int node = hit >= 0 ? sliderFor(hit) : -1; node >= 0) {
      const Node& n = nodes_[static_cast<size_t>(node)];
      slider_ = {n.object->get<Slider>(), n.object->id()};
      sliderMin_ = n.min;
      sliderMax_ = n.max;
    }
  }
  if (slider_) {
    // A held slider takes the pointer: no button press, no scroll drag underneath it.
    moveSlider(p);
    if (in.pointerReleased) slider_.reset();
    return;
  }
  if (in.pointerPressed) {
    // A press without a release in between (focus lost, say) starts afresh.
    if (dragging_ && scroll_) scroll_.component->endDrag();
    releasePress();
    scroll_.reset();
    dragging_ = false;
    const int hit = hitTest(p);
    if (Button* b = hit >= 0 ? buttonFor(hit) : nullptr) {
      pressed_ = {b, b->object().id()};
      b->pressed = true;
    }
    if (ScrollView* sv = scrollViewFor(hit, p)) scroll_ = {sv, sv->object().id()};
    pressPoint_ = p;
  }
  if (scroll_ && !dragging_ && (in.pointerHeld || in.pointerReleased) &&
      glm::length(p - pressPoint_) > dragThreshold_) {
    releasePress();
    dragging_ = true;
    scroll_.component->beginDrag(pressPoint_);
  }
  if (dragging_ && scroll_) scroll_.component->drag(p);
  if (!in.pointerReleased) return;
  if (dragging_) {
    if (scroll_) scroll_.component->endDrag();
  } else if (pressed_) {
    const int hit = hitTest(p);
    Button* over = hit >= 0 ? buttonFor(hit) : nullptr;
    Button* was = pressed_.component;
    releasePress();
    scroll_.reset();
    if (over == was) {
      if (clickListener_) clickListener_();
      was->click();  // last: the click may change anything
    }
    return;
  }
  releasePress();
  scroll_.reset();
  dragging_ = false;
}

void UiSystem::pressPrimary() {
  // The topmost shown one: a dialog's confirm over the page beneath it.
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    auto* b = n.object->get<Button>();
    if (b && b->enabled() && b->primary && b->interactable && n.interactable && n.raycastable) {
      b->click();
      return;
    }
  }
}

void UiSystem::handleClicks(World& world, const InputState& in) {
  for (size_t i = 0; i < in.clicks.size(); ++i) {
    const std::string& path = in.clicks[i];
    Object* o = world.findByPath(path);
    Button* b = o ? o->get<Button>() : nullptr;
    const char* why = nullptr;
    if (!o)
      why = "no such object";
    else if (!b)
      why = "it has no button";
    else if (!o->activeInHierarchy())
      why = "it is not active";
    else if (!b->enabled() || !b->interactable || !groupsInteractable(*o))
      why = "its button is not interactable";
    if (!why) {
      if (clickListener_) clickListener_();
      b->click();
    } else if (log_) {
      log_->error("ui: click " + cappedForLog(path) + " ignored: " + why);
    }
  }
}

void UiSystem::worldChanged(World* world) {
  // The old world is going away: forget what pointed into it without touching it.
  pressed_.reset();
  scroll_.reset();
  dragging_ = false;
  canvases_.clear();
  placed_.clear();
  placedWorld_ = nullptr;
  nodes_.clear();
  clips_.clear();
  sliders_.clear();
  drawList_.clear();
  if (!world) return;
  log_ = world->services().log;
  layoutAt(*world, true);
  syncSliders();
}

void UiSystem::dispatchUi(World& world, InputState& input) {
  log_ = world.services().log;
  layoutAt(world, false);
  syncSliders();
  if (pressed_ && !pressed_.seenActive) {
    if (pressed_.seen) pressed_.component->pressed = false;
    pressed_.reset();
  }
  if (scroll_ && !scroll_.seenActive) {
    // Begin and end stay paired for a view that went inactive mid-drag.
    if (scroll_.seen && dragging_) scroll_.component->endDrag();
    scroll_.reset();
    dragging_ = false;
  }
  if (input.pointerPressed || input.pointerReleased || input.enterPressed) collectNodes();
  handlePointer(input);
  if (input.enterPressed) pressPrimary();
  handleClicks(world, input);
}

void UiSystem::render(World& world) {
  if (drawing_) buildDrawList(world, drawList_);
}

// --- drawing ---

GlyphAtlas* UiSystem::atlas() {
  if (atlas_ || fontFailed_) return atlas_.get();
  std::string error;
  auto font = Font::openDefault(error);
  if (!font) {
    fontFailed_ = true;
    if (log_) log_->error("ui: no font, text is not drawn: " + error);
    return nullptr;
  }
  atlas_ = std::make_unique<GlyphAtlas>(std::move(font));
  return atlas_.get();
}

void UiSystem::appendImage(const Node& n, const UiImage& img, UiDrawList& out) {
  UiQuad q;
  q.color = img.color;
  q.color.a *= n.alpha;
  if (auto* b = n.object->get<Button>(); b && b->pressed) q.color *= b->pressedTint;
  if (q.color.a <= 0) return;
  q.min = n.min;
  q.max = n.max;
  q.picture = img.sprite.get();
  if (img.preserveAspect && img.sprite && img.sprite->width() > 0 && img.sprite->height() > 0) {
    const float aspect =
        static_cast<float>(img.sprite->width()) / static_cast<float>(img.sprite->height());
    const Vec2 size = q.max - q.min, centre = (q.min + q.max) * 0.5f;
    const Vec2 fit =
        size.x > size.y * aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    q.min = centre - fit * 0.5f;
    q.max = centre + fit * 0.5f;
  }
  if (img.fillMethod != FillMethod::None) {
    const float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (img.fillMethod == FillMethod::Horizontal) {
      q.max.x = q.min.x + (q.max.x - q.min.x) * f;  // shown from the left
      q.uvMax.x = f;
    } else {
      q.max.y = q.min.y + (q.max.y - q.min.y) * f;  // shown from the bottom: v runs down
      q.uvMin.y = 1 - f;
    }
  }
  q.clipMin = n.clipMin;
  q.clipMax = n.clipMax;
  if (!overlaps(q.min, q.max, q.clipMin, q.clipMax)) return;
  q.angle = turnOf(*n.object);
  const Vec3 pos = n.object->position();
  q.pivot = {pos.x, pos.y};
  out.quads.push_back(q);
}

const std::string& UiSystem::shownText(const Text& t, const std::string& source, Vec2 size,
                                       GlyphAtlas& atlas) {
  if (!t.ellipsis) return source;
  if (t.fitFrom_ != source || t.fitBox_ != size || t.fitFontSize_ != t.fontSize ||
      t.fitWrap_ != t.wrap || t.fitLineSpacing_ != t.lineSpacing) {
    t.fitted_ = fitWithEllipsis(atlas, source, size.x, size.y, styleFor(t));
    t.fitFrom_ = source;
    t.fitBox_ = size;
    t.fitFontSize_ = t.fontSize;
    t.fitWrap_ = t.wrap;
    t.fitLineSpacing_ = t.lineSpacing;
  }
  return t.fitted_;
}

void UiSystem::appendText(const Node& n, const Text& t, UiDrawList& out) {
  if (t.text.empty()) return;
  Color color = t.color;
  color.a *= n.alpha;
  if (color.a <= 0) return;
  GlyphAtlas* a = atlas();
  if (!a) return;
  // Laid out unscaled and then scaled, so a scale tween does not rasterise every size on its way.
  const Vec2 size = n.rect->size();
  const std::string& source = languages_ ? languages_->translate(t.text) : t.text;
  layoutText(*a, shownText(t, source, size, *a), size.x, size.y, styleFor(t), glyphs_);
  const Vec3 pos = n.object->position();
  const Vec3 scale = n.object->lossyScale();
  const Vec2 topLeft{-n.rect->pivot_.x * size.x, (1 - n.rect->pivot_.y) * size.y};
  const float angle = turnOf(*n.object);
  for (const GlyphQuad& g : glyphs_) {
    const float x0 = pos.x + (topLeft.x + g.x0) * scale.x;
    const float x1 = pos.x + (topLeft.x + g.x1) * scale.x;
    const float yTop = pos.y + (topLeft.y - g.y0) * scale.y;
    const float yBottom = pos.y + (topLeft.y - g.y1) * scale.y;
    UiQuad q;
    q.min = {std::min(x0, x1), std::min(yTop, yBottom)};
    q.max = {std::max(x0, x1), std::max(yTop, yBottom)};
    q.uvMin = {g.u0, g.v0};
    q.uvMax = {g.u1, g.v1};
    q.color = color;
    q.glyph = true;
    q.clipMin = n.clipMin;
    q.clipMax = n.clipMax;
    if (!overlaps(q.min, q.max, q.clipMin, q.clipMax)) continue;
    q.angle = angle;
    q.pivot = {pos.x, pos.y};
    out.quads.push_back(q);
  }
}

void UiSystem::buildDrawList(World& world, UiDrawList& out) {
  log_ = world.services().log;
  layoutAt(world, false);
  syncSliders();
  collectNodes();
  out.canvasSize = canvasSize();
  for (Object* c : canvases_)
    if (c->activeInHierarchy()) {
      out.canvasSize = c->get<Canvas>()->size;
      break;
    }
  // A full atlas starts over and moves glyphs laid out earlier in this pass: lay out once more.
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t uvVersion = atlas_ ? atlas_->uvVersion() : 1;
    out.quads.clear();
    for (const Node& n : nodes_) {
      if (n.alpha <= 0) continue;
      for (auto& comp : n.object->components()) {
        if (!comp->enabled()) continue;
        if (auto* img = dynamic_cast<const UiImage*>(comp.get()))
          appendImage(n, *img, out);
        else if (auto* text = dynamic_cast<const Text*>(comp.get()))
          appendText(n, *text, out);
      }
    }
    if (!atlas_ || atlas_->uvVersion() == uvVersion) break;
  }
  out.atlas = atlas_.get();
}

}  // namespace bc
