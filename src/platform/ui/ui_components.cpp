/*
 * Describes the UI components to the component registry, so that their fields can be set from JSON
 * by name and copied between instances, and teaches the asset store to load pictures.
 * registerUiComponents() lists plain members through Fields; enumerations and anchoredPosition
 * need their own read and copy functions, which are built by hand as FieldInfo entries.
 * installPictureLoader() works apart from that: it picks a path by file extension, reads the image
 * header at once and leaves the pixels to a deferred decode.
 */
#include "platform/ui/ui_components.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/image/image.h"
#include "platform/image/picture.h"
#include "platform/ui/widgets.h"

namespace bc {

namespace {

// An initializer_list does not own its elements, so a table of this type is good only for the
// duration of the call it is passed to.
template <class E>
using NameTable = std::initializer_list<std::pair<const char*, E>>;

// An enumeration member set from its name; an unknown name fails the load and lists the names.
template <class T, class E>
void enumField(ClassInfo& info, const char* name, E T::*member, NameTable<E> names) {
  // The read function outlives this call, while the caller's braced list does not, so the pairs
  // are copied into a vector that the lambda then owns.
  std::vector<std::pair<std::string, E>> table;
  for (auto& [n, v] : names) table.emplace_back(n, v);
  FieldInfo f;
  f.name = name;
  f.read = [member, table](Component& c, const Json& j, BindContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a text", false;
    const std::string given = j.get<std::string>();
    // Names must match exactly, including case. When none does, the member keeps its old value.
    for (auto& [n, v] : table)
      if (n == given) {
        // The cast is unchecked: it needs the component to be a T, so info must be the ClassInfo
        // registered for T.
        static_cast<T&>(c).*member = v;
        return true;
      }
    // For a fillMethod of "Diagonal" this builds: unknown value 'Diagonal' (one of None Horizontal
    // Vertical).
    err = "unknown value '" + given + "' (one of";
    for (auto& [n, v] : table) err += " " + n;
    err += ")";
    return false;
  };
  f.copy = [member](Component& d, const Component& s, const CopyMap&) {
    static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
  };
  info.fields.push_back(std::move(f));
}

void describeRect(ComponentRegistry& r) {
  ClassInfo& info = r.add<RectTransform>("RectTransform");
  Fields<RectTransform> f(info);
  f.property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
      .property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
      .property("pivot", &RectTransform::pivot, &RectTransform::setPivot)
      .property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
  // Copying anchoredPosition also carries the layout state into the inside of a copied tree.
  FieldInfo anchored;
  anchored.name = "anchoredPosition";
  anchored.read = [](Component& c, const Json& j, BindContext& ctx, std::string& err) {
    // Read into a temporary first, so a malformed value leaves the component as it was.
    Vec2 v{0};
    if (!FieldCodec<Vec2>::read(v, j, ctx, err)) return false;
    static_cast<RectTransform&>(c).setAnchoredPosition(v);
    return true;
  };
  anchored.copy = [](Component& d, const Component& s, const CopyMap& map) {
    auto& to = static_cast<RectTransform&>(d);
    const auto& from = static_cast<const RectTransform&>(s);
    to.setAnchoredPosition(from.anchoredPosition());
    const Object* parent = from.object().parent();
    // The flag is true when the source's parent is itself among the copied objects, that is, when
    // this rect lies inside the copied tree. For the root of the copy the parent is absent from
    // the map or null, and the flag is false.
    to.copyLayoutState(from, parent && map.count(parent) != 0);
  };
  info.fields.push_back(std::move(anchored));
}

void describeImage(ComponentRegistry& r) {
  ClassInfo& info = r.add<UiImage>("Image");
  Fields<UiImage> f(info);
  f("sprite", &UiImage::sprite)("color", &UiImage::color)("fillAmount", &UiImage::fillAmount)(
      "raycastTarget", &UiImage::raycastTarget)("preserveAspect", &UiImage::preserveAspect);
  enumField<UiImage, FillMethod>(info, "fillMethod", &UiImage::fillMethod,
                                 {{"None", FillMethod::None},
                                  {"Horizontal", FillMethod::Horizontal},
                                  {"Vertical", FillMethod::Vertical}});
}

void describeText(ComponentRegistry& r) {
  ClassInfo& info = r.add<Text>("Text");
  Fields<Text> f(info);
  f("text", &Text::text)("color", &Text::color)("fontSize", &Text::fontSize)("wrap", &Text::wrap)(
      "ellipsis", &Text::ellipsis)("lineSpacing", &Text::lineSpacing);
  enumField<Text, TextAlign>(info, "alignment", &Text::alignment,
                             {{"UpperLeft", TextAlign::UpperLeft},
                              {"UpperCenter", TextAlign::UpperCenter},
                              {"UpperRight", TextAlign::UpperRight},
                              {"MiddleLeft", TextAlign::MiddleLeft},
                              {"MiddleCenter", TextAlign::MiddleCenter},
                              {"MiddleRight", TextAlign::MiddleRight},
                              {"LowerLeft", TextAlign::LowerLeft},
                              {"LowerCenter", TextAlign::LowerCenter},
                              {"LowerRight", TextAlign::LowerRight}});
}

// The result keeps its dot: "Icon.PNG" gives ".png", and a name without an extension gives an
// empty string.
std::string lowerExtension(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

// The asset name of a resolved file: its path below the first root that holds it.
std::string assetName(const Assets& assets, const std::filesystem::path& file) {
  for (auto& root : assets.roots()) {
    // Purely textual, without touching the disk. With root "assets", the file "assets/icons/a.png"
    // becomes "icons/a.png". A file outside the root yields a path starting with "..", and mixing
    // an absolute with a relative path yields an empty one; both move on to the next root.
    const auto rel = file.lexically_normal().lexically_relative(root.lexically_normal());
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  // Below no root, the bare file name has to do, so two such files in different folders can share
  // a name.
  return file.filename().string();
}

// The file and its header now; the pixels when they are first needed.
std::shared_ptr<const Picture> loadPicture(const std::filesystem::path& file, std::string name,
                                           std::string& error) {
  auto bytes = readImageFile(file, error);
  if (!bytes) return nullptr;
  std::string why;
  // A file with an unreadable header fails here, at load time; damage further in shows up only
  // when the decode function runs.
  const auto size = readImageSize(*bytes, why);
  if (!size) {
    error = file.string() + ": " + why;
    return nullptr;
  }
  // The encoded bytes move into the closure and stay in memory with it, so the file is not read
  // again for decoding. The size has to be taken before this, as bytes is emptied here.
  auto decode = [bytes = std::move(*bytes), file](std::string& err) -> std::optional<Image> {
    std::string why;
    auto img = decodeImage(bytes, why);
    if (!img) err = file.string() + ": " + why;
    return img;
  };
  return Picture::deferred(*size, std::move(decode), std::move(name));
}

}  // namespace

void registerUiComponents(ComponentRegistry& r) {
  {
    // The quoted names are the keys looked up in the data, so renaming one breaks existing content
    // even though the member itself is unchanged.
    Fields<Canvas> f(r.add<Canvas>("Canvas"));
    f("referenceSize", &Canvas::referenceSize)("sortOrder", &Canvas::sortOrder);
  }
  describeRect(r);
  describeImage(r);
  describeText(r);
  {
    Fields<Button> f(r.add<Button>("Button"));
    f("onClick", &Button::onClick)("interactable", &Button::interactable)(
        "pressedTint", &Button::pressedTint)("primary", &Button::primary);
  }
  {
    Fields<Slider> f(r.add<Slider>("Slider"));
    f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue)("value", &Slider::value)(
        "interactable", &Slider::interactable)("fill", &Slider::fill)("onValueChanged",
                                                                      &Slider::onValueChanged);
  }
  {
    Fields<AlphaGroup> f(r.add<AlphaGroup>("AlphaGroup"));
    f("alpha", &AlphaGroup::alpha)("interactable", &AlphaGroup::interactable)(
        "blocksRaycasts", &AlphaGroup::blocksRaycasts)("ignoreParentGroups",
                                                       &AlphaGroup::ignoreParentGroups);
  }
  {
    Fields<ScrollView> f(r.add<ScrollView>("ScrollView"));
    f("viewport", &ScrollView::viewport)("content", &ScrollView::content)(
        "horizontal", &ScrollView::horizontal)("vertical", &ScrollView::vertical)(
        "onBeginDrag", &ScrollView::onBeginDrag)("onEndDrag", &ScrollView::onEndDrag);
  }
}

// The loader keeps a reference to assets, so that object must stay alive and in place for as long
// as the loader can run. With Ahead, the function given to setParallel() asks for pixels() and so
// brings the deferred decode forward; otherwise decoding waits for the first use.
void installPictureLoader(Assets& assets, PictureDecoding decoding) {
  assets.setLoader<Picture>([&assets](const std::filesystem::path& file,
                                      std::string& error) -> std::shared_ptr<const Picture> {
    const std::string ext = lowerExtension(file);
    const std::string name = assetName(assets, file);
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return loadPicture(file, name, error);
    if (ext == ".svg") {
      // Rasterised at build time next to the other generated content.
      const std::string png =
          std::filesystem::path(name).replace_extension(".png").generic_string();
      // "icons/star.svg" is looked up as "icons/star.png" by asset name rather than beside the
      // .svg file, so the two may lie under different roots.
      const auto raster = assets.resolve(png);
      if (!raster || lowerExtension(*raster) != ".png") {
        error = "no rasterised picture '" + png + "' (the build renders assets/icons/*.svg)";
        return nullptr;
      }
      // The picture carries the name of the .svg that was asked for, not that of the .png its
      // pixels come from.
      return loadPicture(*raster, name, error);
    }
    error = "not a picture file (.png, .jpg or .svg)";
    return nullptr;
  });
  // Loading and decoding read only their own file.
  if (decoding == PictureDecoding::Ahead)
    assets.setParallel<Picture>([](const Picture& p) { p.pixels(); });
  else
    assets.setParallel<Picture>();
}

}  // namespace bc
