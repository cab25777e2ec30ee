/*
 * Opens a main face, from a given file or by walking fontconfig's ranking, and turns characters
 * into coverage bitmaps with FreeType. Each request goes through faceFor(), which tries the main
 * face, then a remembered or newly searched fallback, and settles for glyph 0 of the main face.
 * The faces, their current pixel sizes and the fallback cache live in Font::Impl and change as
 * characters are asked for, so even hasGlyph() can open a font file. A size must be set on a face
 * before its metrics are read or a glyph is loaded.
 */
#include "platform/text/font.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace bc {
namespace {

// Makes a C release function into a unique_ptr deleter. The function is part of the type, so the
// deleter holds no state; unique_ptr does not call it for null.
template <typename T, auto Release>
struct Releaser {
  void operator()(T* p) const { Release(p); }
};
// Handle is the pointer type the library hands out. FT_Library is itself a pointer typedef, so the
// pointer is stripped to get the element type unique_ptr wants.
template <typename Handle, auto Release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>,
                              Releaser<std::remove_pointer_t<Handle>, Release>>;

using FtLibrary = Owned<FT_Library, FT_Done_FreeType>;
using FtFace = Owned<FT_Face, FT_Done_Face>;
#ifndef __EMSCRIPTEN__
using FcConfigPtr = Owned<FcConfig*, FcConfigDestroy>;
using FcPatternPtr = Owned<FcPattern*, FcPatternDestroy>;
using FcFontSetPtr = Owned<FcFontSet*, FcFontSetDestroy>;
using FcCharSetPtr = Owned<FcCharSet*, FcCharSetDestroy>;
#endif

#ifndef __EMSCRIPTEN__
// Characters a face must have to count as covering the game's Chinese texts.
constexpr char32_t kChineseProbe[] = {U'获', U'得', U'星', U'数', U'钻', U'石', U'温', U'馨'};
#endif

// FT_Error_String() gives null when FreeType was built without its error texts; the number is
// reported then.
std::string ftErrorText(FT_Error err) {
  const char* text = FT_Error_String(err);
  return text ? std::string(text) : "FreeType error " + std::to_string(err);
}

// The index matters for collections (.ttc), where one file holds several faces.
struct FaceFile {
  std::string file;
  int index = 0;
};

#ifndef __EMSCRIPTEN__
// The string belongs to the pattern, so it is copied into the result. A pattern without a file
// gives nullopt; one without an index keeps 0.
std::optional<FaceFile> faceFileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return FaceFile{reinterpret_cast<const char*>(file), index};
}

// Tests what fontconfig recorded about the font, without opening its file. The charset belongs to
// the pattern and must not be destroyed here.
bool charsetHasAll(FcPattern* font, const char32_t* begin, const char32_t* end) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  return std::all_of(begin, end, [&](char32_t c) { return FcCharSetHasChar(charset, c); });
}

// Fonts fontconfig ranks best for the pattern, best first; null when the query fails.
FcFontSetPtr sortedFonts(FcConfig* config, FcPattern* pattern) {
  // Adds to the caller's pattern. Both substitutions must come before FcFontSort(), which expects
  // the configuration's rules and the defaults to be filled in.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcTrue trims the list: fonts that add no characters beyond those ranked before them are left
  // out.
  return FcFontSetPtr(FcFontSort(config, pattern, FcTrue, nullptr, &result));
}
#endif

void copyBitmap(const FT_Bitmap& bitmap, GlyphBitmap& out) {
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    // Pitch is the distance between rows in bytes and can differ from the width through padding
    // or, for mono, through packing eight pixels to a byte.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* dst = out.coverage.data() + static_cast<std::size_t>(y) * out.width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // Stretches the grey range to 0..255: 256 greys pass unchanged, and with 16 greys a 5
      // becomes 5 * 255 / 15 = 85. At least 1, so the division is never by zero.
      const int levels = std::max(1, bitmap.num_grays - 1);
      for (int x = 0; x < out.width; ++x) dst[x] = static_cast<std::uint8_t>(row[x] * 255 / levels);
    } else {  // FT_PIXEL_MODE_MONO
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
      for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
  }
}

// For fonts whose .notdef has no outline: a hollow box, so a missing character stays visible.
void drawBox(int pixelSize, const FontMetrics& m, GlyphBitmap& out) {
  // For pixelSize 32 and ascender 28 the box is 16 wide and 22 high with a stroke of 2, bearingX 2
  // and advance 20. The minimum of 3 leaves a hole in the middle at the smallest sizes.
  const int w = std::max(3, pixelSize / 2);
  const int h = std::max(3, static_cast<int>(std::lround(m.ascender * 0.8f)));
  const int stroke = std::max(1, pixelSize / 16);
  out.width = w;
  out.height = h;
  out.coverage.assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < stroke || y < stroke || x >= w - stroke || y >= h - stroke)
        out.coverage[static_cast<std::size_t>(y) * w + x] = 255;
  out.bearingX = std::max(1, pixelSize / 16);
  // Top edge h above the baseline, so the box stands on it.
  out.bearingY = h;
  out.advance = static_cast<float>(w + 2 * out.bearingX);
}

}  // namespace

struct Font::Impl {
  FtLibrary library;  // declared first: every face below must close before it
  FtFace main;
  std::filesystem::path file;
  std::string family;
#ifndef __EMSCRIPTEN__
  FcConfigPtr config;  // loaded on the first fallback lookup when the font came from open()
#endif

  struct Fallback {
    FaceFile source;
    FtFace face;
  };
  // Entries are only ever appended, which keeps the indices in fallbackOf right.
  std::vector<Fallback> fallbacks;
  std::unordered_map<char32_t, int> fallbackOf;  // index into fallbacks, -1 when none has it

#ifndef __EMSCRIPTEN__
  bool ensureConfig() {
    if (!config) config.reset(FcInitLoadConfigAndFonts());
    return config != nullptr;
  }
#endif

  static std::unique_ptr<Impl> create(std::string& error) {
    auto impl = std::make_unique<Impl>();
    FT_Library lib = nullptr;
    if (FT_Error err = FT_Init_FreeType(&lib)) {
      error = "cannot start FreeType: " + ftErrorText(err);
      return nullptr;
    }
    // Owned from here on, so a later failure in opening a font also shuts FreeType down.
    impl->library.reset(lib);
    return impl;
  }

  FtFace openFace(const std::filesystem::path& path, int index, std::string& error) {
    FT_Face face = nullptr;
    if (FT_Error err = FT_New_Face(library.get(), path.c_str(), index, &face)) {
      error = "cannot open font " + path.string() + ": " + ftErrorText(err);
      return nullptr;
    }
    // Taken over before the checks, so that the early return closes the face.
    FtFace owned(face);
    if (!FT_IS_SCALABLE(face)) {
      error = "font " + path.string() + " is not scalable";
      return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return owned;
  }

  // Sets `file` before `family`, because a face without a family name is called by its file name.
  void adopt(FtFace face, std::filesystem::path path) {
    main = std::move(face);
    file = std::move(path);
    family = main->family_name ? main->family_name : file.filename().string();
  }

  // Each face keeps its own current size, so a run of glyphs at one size skips the call. Width 0
  // means the same as the height.
  bool setSize(FT_Face face, int pixelSize) {
    if (face->size && face->size->metrics.y_ppem == pixelSize) return true;
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
  }

  // The face to draw `cp` with and its glyph index; {main, 0} means .notdef.
  std::pair<FT_Face, FT_UInt> faceFor(char32_t cp) {
    // Glyph index 0 is .notdef, so a zero here means that the main face lacks the character.
    if (FT_UInt index = FT_Get_Char_Index(main.get(), cp)) return {main.get(), index};
    // The -1 stays when the search fails, so fontconfig is asked once per character, found or not.
    // findFallback() must not touch this map while `it` is in use.
    auto [it, inserted] = fallbackOf.try_emplace(cp, -1);
    if (inserted) it->second = findFallback(cp);
    if (it->second < 0) return {main.get(), 0};
    FT_Face face = fallbacks[static_cast<std::size_t>(it->second)].face.get();
    return {face, FT_Get_Char_Index(face, cp)};
  }

  // Gives an index into `fallbacks`, or -1. Candidates are tried in fontconfig's order; a face
  // that is already open is reused instead of being opened twice.
  int findFallback(char32_t cp) {
#ifdef __EMSCRIPTEN__
    (void)cp;
    return -1;  // the page's one font is all there is
#else
    if (!ensureConfig()) return -1;
    FcPatternPtr pattern(FcPatternCreate());
    FcCharSetPtr charset(FcCharSetCreate());
    if (!pattern || !charset) return -1;
    FcCharSetAddChar(charset.get(), cp);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset.get());
    FcFontSetPtr fonts = sortedFonts(config.get(), pattern.get());
    if (!fonts) return -1;
    for (int i = 0; i < fonts->nfont; ++i) {
      // The charset in the pattern only affects the ranking, so the list may also hold fonts
      // without the character.
      if (!charsetHasAll(fonts->fonts[i], &cp, &cp + 1)) continue;
      auto source = faceFileOf(fonts->fonts[i]);
      if (!source) continue;
      for (std::size_t k = 0; k < fallbacks.size(); ++k) {
        const FaceFile& known = fallbacks[k].source;
        if (known.file == source->file && known.index == source->index)
          return FT_Get_Char_Index(fallbacks[k].face.get(), cp) ? static_cast<int>(k) : -1;
      }
      std::string ignored;
      FtFace face = openFace(source->file, source->index, ignored);
      // Asks the face itself too, as fontconfig's record alone does not prove that its charmap
      // finds the character.
      if (!face || !FT_Get_Char_Index(face.get(), cp)) continue;
      fallbacks.push_back({*source, std::move(face)});
      return static_cast<int>(fallbacks.size()) - 1;
    }
    return -1;
#endif
  }
};

std::unique_ptr<Font> Font::openDefault(std::string& error) {
#ifdef __EMSCRIPTEN__
  // The page preloads the subset of the desktop's CJK font that covers the game's texts.
  return open(BC_WEB_FONT_FILE, error);
#else
  auto impl = Impl::create(error);
  if (!impl) return nullptr;
  // Loaded here for the main search; later fallback lookups reuse the same configuration.
  if (!impl->ensureConfig()) {
    error = "cannot load the fontconfig configuration";
    return nullptr;
  }
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) {
    error = "out of memory";
    return nullptr;
  }
  // Noto Sans CJK (fonts-noto-cjk, the maintained CJK family) first; any sans-serif face that
  // covers Chinese after it.
  FcPatternAddString(pattern.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
  // Families rank in the order they are added, so this one comes second.
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcFontSetPtr fonts = sortedFonts(impl->config.get(), pattern.get());
  // A failed query leaves `fonts` null, skips the loop and ends in the same error as finding no
  // match.
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    // The cheap test on the pattern comes first and saves opening files that cannot qualify; the
    // opened face is tested again below.
    if (!charsetHasAll(font, std::begin(kChineseProbe), std::end(kChineseProbe))) continue;
    auto source = faceFileOf(font);
    if (!source) continue;
    std::string ignored;
    FtFace face = impl->openFace(source->file, source->index, ignored);
    if (!face) continue;
    const bool hasChinese =
        std::all_of(std::begin(kChineseProbe), std::end(kChineseProbe),
                    [&](char32_t c) { return FT_Get_Char_Index(face.get(), c); });
    if (!hasChinese) continue;
    impl->adopt(std::move(face), source->file);
    // Key is private to Font: make_unique can call the public constructor, but outside code cannot
    // name the key.
    return std::make_unique<Font>(Key{}, std::move(impl));
  }
  error = "no installed font covers Chinese (install fonts-noto-cjk)";
  return nullptr;
#endif
}

std::unique_ptr<Font> Font::open(const std::filesystem::path& file, std::string& error) {
  auto impl = Impl::create(error);
  if (!impl) return nullptr;
  FtFace face = impl->openFace(file, 0, error);
  if (!face) return nullptr;
  impl->adopt(std::move(face), file);
  return std::make_unique<Font>(Key{}, std::move(impl));
}

Font::Font(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

const std::filesystem::path& Font::file() const {
  return impl_->file;
}

const std::string& Font::familyName() const {
  return impl_->family;
}

// A character not seen before and absent from the main face sets off the fallback search; its
// result then serves rasterize() as well.
bool Font::hasGlyph(char32_t codepoint) {
  return impl_->faceFor(codepoint).second != 0;
}

FontMetrics Font::metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  FT_Face face = impl_->main.get();
  // If the size cannot be set, estimates stand in: 20 pixels give 16 and -4.
  if (!impl_->setSize(face, pixelSize))
    return {static_cast<float>(pixelSize) * 0.8f, static_cast<float>(pixelSize) * -0.2f};
  // FreeType measures in 1/64 pixel: 1184 is 18.5. These come from the main face, so fallback
  // glyphs do not change the line height.
  return {static_cast<float>(face->size->metrics.ascender) / 64.0f,
          static_cast<float>(face->size->metrics.descender) / 64.0f};
}

bool Font::rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // Cleared before anything can fail, so each false return leaves a blank bitmap. clear() keeps
  // the buffer's capacity for the next glyph.
  out.width = out.height = out.bearingX = out.bearingY = 0;
  out.advance = 0;
  out.coverage.clear();
  auto [face, index] = impl_->faceFor(codepoint);
  out.missing = index == 0;

  if (!impl_->setSize(face, pixelSize)) return false;
  // Ignoring embedded bitmaps makes FreeType load the outline at every size.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;

  const FT_Bitmap& bitmap = slot->bitmap;
  const bool usable =
      bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  // A space has no pixels: its coverage stays empty, but it still gets an advance below.
  if (usable && bitmap.width > 0 && bitmap.rows > 0) {
    copyBitmap(bitmap, out);
    out.bearingX = slot->bitmap_left;
    out.bearingY = slot->bitmap_top;
  }
  out.advance = std::round(static_cast<float>(slot->advance.x) / 64.0f);
  // Index 0 comes with the main face, so metrics() finds the size already set. drawBox() also
  // replaces the advance from the line above.
  if (out.missing && out.coverage.empty()) drawBox(pixelSize, metrics(pixelSize), out);
  return true;
}

}  // namespace bc
