// The UI system: layout, pointer events and the draw list of every Canvas tree of the World.
//
// Added to the Engine as a FrameSystem (headless and windowed alike):
//   worldChanged  lays the new scene (and the inside of its templates) out before its creation
//                 handlers run: anchoredPositions are applied once, so creation code sees final
//                 rectangles and may move UI objects for good.
//   dispatchUi    (frame step 2) lays out again (window resizes, resized parents; a frame in
//                 which no rectangle field, UI object's transform, UI tree, canvas size or held
//                 press changed skips it: see ObjectHost::layoutVersion), mirrors sliders into
//                 their fill images, then handles the pointer and scripted clicks:
//                 - a press on an interactable Slider (or inside one) holds it: the slider
//                   follows the pointer across its rectangle until the release, and nothing
//                   else takes that press;
//                 - a press picks the topmost hit (see widgets.h) and presses its Button;
//                 - a release over the same Button clicks it; elsewhere it only un-presses;
//                 - a press inside a ScrollView (the hit's nearest one, or the topmost viewport
//                   under the pointer when nothing was hit) that moves more than dragThreshold
//                   becomes a drag of it: the pending press is cancelled, beginDrag at the press
//                   point, drag every frame, endDrag on release (or when the view goes inactive);
//                 - Enter (InputState::enterPressed) clicks the topmost interactable Button
//                   marked primary, when one is shown;
//                 - every path of InputState::clicks clicks that object's Button when it is
//                   active, enabled and interactable, else logs an error naming the path.
//   render        builds drawList() when drawing is on (windowed runs); headless runs leave it off.
//
// The pointer is in canvas units with the origin at the canvas centre, y up (as InputState has
// it); the canvas is referenceSize.x wide and referenceSize.x * height / width high, in the canvas
// frame of the window (platform/geometry/canvas_frame.h: aspects from 9:21 to 9:16).
// Canvases are root objects of the World, drawn by ascending sortOrder.
//
// Pressed buttons and dragged views are remembered by object id and checked against the tree
// every frame, so destroyed objects are simply forgotten. No allocation per frame once the
// scratch lists have grown; text is laid out into a reused glyph list with one GlyphAtlas owned
// here, opened lazily from the default CJK font (a font failure is logged once; text is then not
// drawn). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/engine.h"
#include "platform/text/text_layout.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/widgets.h"

namespace bc {

class Log;
class Languages;
class TweenService;

class UiSystem : public FrameSystem {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The window's size in pixels; the canvas height follows the aspect of its canvas frame.
  // Default 1080 x 1920.
  void setWindowSize(int width, int height);
  // The canvas size for a canvas of the given reference size at the current window aspect.
  Vec2 canvasSize(Vec2 referenceSize = {1080, 1920}) const;
  // Pointer travel (canvas units) after which a press inside a scroll view becomes a drag.
  void setDragThreshold(float units) { dragThreshold_ = units; }
  // Told of every Button click (pointer or scripted) just before it runs: the click sound.
  void setClickListener(std::function<void()> listener) { clickListener_ = std::move(listener); }

  void setDrawing(bool on) { drawing_ = on; }
  // Texts are drawn through the chosen language's catalogue (null: as written).
  void setLanguages(const Languages* languages) { languages_ = languages; }
  const UiDrawList& drawList() const { return drawList_; }
  // Lays out the canvases (as dispatchUi does) and fills `out` with the quads in drawing order.
  void buildDrawList(World& world, UiDrawList& out);
  // Lays out every Canvas tree of the world at the current window size.
  void layout(World& world);

  void worldChanged(World* world) override;
  void dispatchUi(World& world, InputState& input) override;
  void render(World& world) override;

 private:
  // One active UI object as drawn, in drawing order.
  struct Node {
    Object* object;
    const RectTransform* rect;
    int parent;     // index in nodes_, -1 for a canvas root
    Vec2 min, max;  // world rectangle
    Vec2 clipMin, clipMax;
    float alpha;        // every alpha group above multiplied
    bool raycastable;   // no alpha-0 or non-blocking group above
    bool interactable;  // no non-interactable group above
  };
  struct Clip {
    const Object* object;
    Vec2 min, max;
  };
  template <class T>
  struct Held {
    T* component = nullptr;
    ObjectId id = 0;
    bool seen = false;
    bool seenActive = false;
    explicit operator bool() const { return component != nullptr; }
    void reset() { *this = {}; }
  };

  // One object of a canvas tree in the layout pass, in tree order (a canvas before its tree).
  struct Placed {
    Object* object;
    RectTransform* rect;  // null: the object passes its parent's rectangle through
    Canvas* canvas;       // set for a canvas root
    int parent;           // index in placed_, -1 for a canvas root
    ObjectId parentId;
    // Written by the pass for the objects below: the rectangle they lay out in, how far the
    // pass moved this object and its ancestors (world units), and the activity of the chain.
    Vec2 childSize{0}, childPivot{0.5f};
    Vec3 carried{0};
    bool active = false;
  };

  // The canvases and placed_ of `world` as its trees stand now, rebuilt only when their shape
  // (or a canvas's sort order) changed since the last pass; true when rebuilt.
  bool findTrees(World& world);
  // True when nothing the last pass read has changed since: no rectangle field, no move of an
  // object with a rectangle (the world's layout version), no canvas size.
  bool placedInputsKept(const World& world) const;
  void addTree(Object& obj, int parent);
  void layoutAt(World& world, bool opening);
  // Lays one object out in its parent's rectangle and gives the rectangle its children lay out
  // in. `carried`: how far the layout moved the object's ancestors in this pass (world units);
  // it comes back with this object's own move added.
  void place(Object& obj, RectTransform* rt, ObjectId parentId, Vec2 parentSize, Vec2 parentPivot,
             Vec3& carried, Vec2& childSize, Vec2& childPivot);
  // The inside of a template, placed when the scene opens.
  void layoutTemplate(Object& obj, Vec2 parentSize, Vec2 parentPivot);
  void markHeld(const Object& obj, bool active);
  void collectNodes();
  void collectNode(Object& obj, int parent, Vec2 clipMin, Vec2 clipMax, float alpha,
                   bool raycastable, bool interactable);
  void syncSliders();
  int hitTest(Vec2 p) const;
  Button* buttonFor(int node) const;
  int sliderFor(int node) const;  // node of the nearest interactable Slider above, or -1
  void moveSlider(Vec2 p);
  ScrollView* scrollViewFor(int node, Vec2 p) const;
  void handlePointer(const InputState& input);
  void handleClicks(World& world, const InputState& input);
  void pressPrimary();
  void releasePress();
  void appendImage(const Node& n, const UiImage& img, UiDrawList& out);
  void appendText(const Node& n, const Text& text, UiDrawList& out);
  // The text to lay out: with `ellipsis`, the cut form, made again when text or box change.
  // `source` is the text in the chosen language; an ellipsis cuts it to the box when asked for.
  static const std::string& shownText(const Text& t, const std::string& source, Vec2 size,
                                      GlyphAtlas& atlas);
  GlyphAtlas* atlas();

  float frameW_ = 1080, frameH_ = 1920;  // the window's canvas frame
  float dragThreshold_ = 10;
  Vec2 sliderMin_{0}, sliderMax_{0};  // the held slider's rectangle, from its press
  std::function<void()> clickListener_;
  bool drawing_ = false;
  bool placing_ = false;            // the layout pass of a scene being opened
  bool live_ = true;                // laying out the scene (not its templates)
  TweenService* tweens_ = nullptr;  // the laid-out scene's: move tweens follow the layout
  const Languages* languages_ = nullptr;
  Log* log_ = nullptr;

  std::vector<Object*> canvases_;
  std::vector<int> canvasOrders_;  // their sort orders when placed_ was built
  std::vector<Vec2> canvasSizes_;  // their sizes at the last pass
  uint64_t placedLayout_ = 0;      // the world's layout version after the last pass
  std::vector<Placed> placed_;
  const World* placedWorld_ = nullptr;  // whose trees placed_ holds, at which structure version
  uint64_t placedVersion_ = 0;
  std::vector<Node> nodes_;
  std::vector<Clip> clips_;
  std::vector<Slider*> sliders_;
  std::vector<GlyphQuad> glyphs_;
  UiDrawList drawList_;

  Held<Button> pressed_;

  Held<Slider> slider_;      // set by the pointer until the release
  Held<ScrollView> scroll_;  // the press's scroll view, dragging or not yet
  Vec2 pressPoint_{0};
  bool dragging_ = false;

  std::unique_ptr<GlyphAtlas> atlas_;
  bool fontFailed_ = false;
};

}  // namespace bc
