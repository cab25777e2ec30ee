/*
 * Feeds the image decoder, the size query and the PNG writer with pictures built in memory and
 * checks the pixels, sizes and error texts that come back. Ordinary PNG inputs start as a plain
 * description that small helpers adjust and libpng's writer turns into bytes. Inputs a normal
 * encoder would not give, such as headers claiming huge sizes, are put together byte by byte or
 * patched into a real file. Several tests pass the same bytes to the decoder and to the size
 * query, so the two must agree. Tests that touch the disk work in a scratch directory removed when
 * its owner leaves scope.
 */
#include "platform/image/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/image/sample_pictures.h"
#include "support/scratch.h"

namespace bc {
namespace {

namespace fs = std::filesystem;

// ---- PNG files built with libpng's writer, so every colour type and layout can be covered ----

struct PngFile {
  // The height divides the length of the rows in encodePngFile, so it must not be zero.
  int width = 1, height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows;  // packed as stored in the file, row after row
  // Indexed pictures need this filled, as libpng refuses to write them without a palette; when it
  // is empty no PLTE chunk is written.
  std::vector<png_color> palette;
  // Covers the first palette entries in order. Entries past its end count as opaque, so {0} makes
  // entry 0 transparent and leaves the rest alone.
  std::vector<uint8_t> paletteAlpha;
  // Optional rather than zero by default, since grey 0 is itself a valid key.
  std::optional<uint16_t> transparentGray;
};

// libpng hands the file over in pieces, so each call appends. The io pointer is the vector that
// encodePngFile registered, and it has to outlive the writing.
void appendToVector(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Memory needs no flushing, but a null callback would make libpng fall back to its own, which
// treats the io pointer as a FILE*.
void flushNothing(png_structp) {}

// Kept apart from encodePngFile because libpng reports errors with longjmp. This function owns no
// object with a destructor, and the vectors live in the caller, so a jump skips no cleanup here.
bool writeChunks(png_structp png, png_infop info, const PngFile* f, png_bytepp rows) {
  // Has to come before the libpng calls below: an error in one of them lands here a second time
  // with a nonzero value and turns into false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, f->width, f->height, f->bitDepth, f->colorType,
               f->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!f->palette.empty())
    png_set_PLTE(png, info, f->palette.data(), static_cast<int>(f->palette.size()));
  if (!f->paletteAlpha.empty())
    png_set_tRNS(png, info, f->paletteAlpha.data(), static_cast<int>(f->paletteAlpha.size()),
                 nullptr);
  if (f->transparentGray) {
    png_color_16 key{};
    // For a grey picture libpng takes the key from this field and ignores the red, green and blue
    // ones.
    key.gray = *f->transparentGray;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Makes the Adam7 passes itself when interlacing is set, so the rows stay whole picture rows in
  // both layouts.
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

std::vector<uint8_t> encodePngFile(const PngFile& f) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, appendToVector, flushNothing);
  // Derived from the data instead of the colour type, which also covers packed pixels: the 9x9 RGB
  // ramp gives 243 / 9 = 27 bytes, four 1-bit pixels give 1 / 1 = 1.
  const size_t rowBytes = f.rows.size() / f.height;
  std::vector<png_bytep> rows(f.height);
  // libpng's row pointers are not const, though writing does not change the rows; the cast avoids
  // a copy.
  for (int y = 0; y < f.height; ++y) rows[y] = const_cast<png_bytep>(f.rows.data() + y * rowBytes);
  const bool ok = writeChunks(png, info, &f, rows.data());
  // Reached after success and after a failed write alike, because writeChunks returns in both
  // cases.
  png_destroy_write_struct(&png, &info);
  // A failed write can leave a signature and some chunks behind. Clearing them makes an empty
  // vector the sign of failure that callers test for.
  if (!ok) out.clear();
  return out;
}

// Rows must already be packed. Pixels smaller than a byte fill it from the high bit, so
// 0b1010'0000 holds the 1-bit pixels 1, 0, 1, 0.
PngFile pngFile(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows) {
  PngFile f;
  f.width = width;
  f.height = height;
  f.colorType = colorType;
  f.bitDepth = bitDepth;
  f.rows = std::move(rows);
  return f;
}

// Like the two helpers below, takes the description by value and returns the changed copy, so
// calls can be wrapped around pngFile inside a table of cases.
PngFile interlaced(PngFile f) {
  f.interlaced = true;
  return f;
}

PngFile withPalette(PngFile f, std::vector<png_color> palette, std::vector<uint8_t> alpha) {
  f.palette = std::move(palette);
  f.paletteAlpha = std::move(alpha);
  return f;
}

PngFile withTransparentGray(PngFile f, uint16_t gray) {
  f.transparentGray = gray;
  return f;
}

// The CRC that PNG chunks carry, computed bit by bit. It covers a chunk's type and data but not
// its length field.
uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores integers with the high byte first: 13 is written as 0, 0, 0, 13.
void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A PNG with a valid header claiming the given size and a token of pixel data.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Type and payload share one vector because the checksum runs over both.
  std::vector<uint8_t> ihdr = {'I', 'H', 'D', 'R'};
  putBigEndian(ihdr, width);
  putBigEndian(ihdr, height);
  // Bit depth and colour type, then compression, filter and interlace methods, where 0 is the
  // standard choice and no interlacing.
  ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0});
  // The length counts the payload alone: 4 bytes of width, 4 of height and the 5 above.
  putBigEndian(out, 13);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  putBigEndian(out, crc32(ihdr.data(), ihdr.size()));
  // libpng reads the header up to the first pixel chunk; its content is never reached.
  const uint8_t idat[] = {'I', 'D', 'A', 'T', 0, 0, 0, 0};
  // Four data bytes; the other four in the array are the chunk type, which the length leaves out.
  putBigEndian(out, 4);
  out.insert(out.end(), idat, idat + 8);
  putBigEndian(out, crc32(idat, 8));
  const uint8_t iend[] = {'I', 'E', 'N', 'D'};
  putBigEndian(out, 0);
  out.insert(out.end(), iend, iend + 4);
  putBigEndian(out, crc32(iend, 4));
  return out;
}

// A real JPEG whose frame header is rewritten to claim the given size.
std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = test::encodeJpeg(test::gradient(8, 8));
  // Starts past the two-byte start marker and looks for FF C0, the baseline frame header. The
  // bound keeps the last patched byte, i + 8, inside the vector; without a match the JPEG is
  // returned unchanged.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // After the marker come two length bytes and one of precision, so the height starts at i +
      // 5, ahead of the width. 60000 is 0xEA60 and goes in as EA, 60.
      jpeg[i + 5] = uint8_t(height >> 8);
      jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8);
      jpeg[i + 8] = uint8_t(width);
      break;
    }
  return jpeg;
}

// Does not compare the buffer with the dimensions, which lets the writer tests build pictures that
// contradict themselves.
Image pixels(int width, int height, std::vector<uint8_t> rgba) {
  return Image{width, height, std::move(rgba)};
}

// Values wrap at 256 once a side passes 13 pixels: column 13 gives 260, stored as 4. rgbRampAsRgba
// has to use the same formula, since it is the expected result for these rows.
std::vector<uint8_t> rgbRamp(int size) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) rows.insert(rows.end(), {uint8_t(x * 20), uint8_t(y * 20), 7});
  return rows;
}

Image rgbRampAsRgba(int size) {
  Image image{size, size, {}};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      image.rgba.insert(image.rgba.end(), {uint8_t(x * 20), uint8_t(y * 20), 7, 255});
  return image;
}

// Declare it before anything that uses its path, as the directory goes away with it.
struct TempDir {
  fs::path path = bctest::testScratchDir("image");
  ~TempDir() {
    // The overload taking an error code reports a failed removal without throwing, which matters
    // inside a destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

std::string readFile(const fs::path& file) {
  // Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
  // empty string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---- decoding ----

TEST(DecodePng, EveryColourTypeComesOutAsRgba) {
  struct Case {
    const char* name;
    PngFile file;
    Image expected;
  };
  const png_color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  // The expected pixels show the conversion: 1-bit grey widens to 0 or 255, the 16-bit sample
  // 0x8080 becomes 128, and the palette byte 00 01 10 01 picks entries 0, 1, 2, 1, of which entry
  // 0 is transparent.
  const Case cases[] = {
      {"grey 8-bit", pngFile(4, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 255}),
       pixels(4, 1, {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255})},
      {"grey 1-bit", pngFile(4, 1, PNG_COLOR_TYPE_GRAY, 1, {0b1010'0000}),
       pixels(4, 1, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255})},
      {"grey with a transparent key",
       withTransparentGray(pngFile(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}), 7),
       pixels(2, 1, {7, 7, 7, 0, 9, 9, 9, 255})},
      {"grey and alpha", pngFile(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 30, 40}),
       pixels(2, 1, {10, 10, 10, 20, 30, 30, 30, 40})},
      {"RGB 8-bit", pngFile(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}),
       pixels(2, 1, {1, 2, 3, 255, 4, 5, 6, 255})},
      {"RGBA 16-bit",
       pngFile(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x33, 0x33}),
       pixels(1, 1, {255, 128, 0, 0x33})},
      {"2-bit palette with alpha",
       withPalette(pngFile(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00'01'10'01}), {red, green, blue},
                   {0}),
       pixels(4, 1, {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255})},
      {"interlaced RGB", interlaced(pngFile(9, 9, PNG_COLOR_TYPE_RGB, 8, rgbRamp(9))),
       rgbRampAsRgba(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = encodePngFile(c.file);
    // An empty vector means the fixture could not be written, which must not pass for a decoder
    // fault.
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const auto image = decodeImage(bytes, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, c.expected.width);
    EXPECT_EQ(image->height, c.expected.height);
    EXPECT_EQ(image->rgba, c.expected.rgba);
    const auto size = readImageSize(bytes, error);
    ASSERT_TRUE(size) << error;
    EXPECT_EQ(std::pair(size->width, size->height), std::pair(image->width, image->height));
  }
}

TEST(DecodePng, WritePngRoundTripsExactly) {
  TempDir dir;
  // The colour of {1, 2, 3, 4} would be lost if it were multiplied by its low alpha on the way.
  // The gradients add varying alpha and uneven sides.
  const Image cases[] = {pixels(1, 1, {1, 2, 3, 4}), test::gradient(31, 7), test::gradient(3, 64)};
  for (const Image& original : cases) {
    SCOPED_TRACE(std::to_string(original.width) + "x" + std::to_string(original.height));
    std::string error;
    // The name is the same for every case, so later rounds also overwrite an existing file.
    const fs::path file = dir.path / "round.png";
    ASSERT_TRUE(writePng(file, original, error)) << error;
    const auto loaded = loadImageFile(file, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->width, original.width);
    EXPECT_EQ(loaded->height, original.height);
    EXPECT_EQ(loaded->rgba, original.rgba);
  }
}

TEST(DecodeJpeg, DecodesToOpaqueRgbaWithinJpegLoss) {
  const Image original = test::gradient(40, 24);
  std::string error;
  const auto image = decodeImage(test::encodeJpeg(original), error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 40);
  EXPECT_EQ(image->height, 24);
  // Must come before the comparison below, which stops at the shorter buffer and would miss absent
  // pixels.
  ASSERT_EQ(image->rgba.size(), original.rgba.size());
  EXPECT_LE(test::maxColourDifference(*image, original), 8);
  // The source gradient has varying alpha that JPEG cannot store, so 255 has to come from the
  // decoder.
  for (size_t i = 3; i < image->rgba.size(); i += 4) ASSERT_EQ(image->rgba[i], 255) << i;
}

TEST(DecodeImage, DimensionCapHoldsOnBothSidesAndBeforeAllocation) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Applies to each side on its own: at a cap of 32 a 33x2 picture is refused although it has
    // few pixels.
    int cap;
    bool accepted;
  };
  std::string error;
  TempDir dir;
  const Case cases[] = {
      {"PNG exactly at the cap",
       encodePngFile(pngFile(32, 2, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(64, 5))), 32,
       true},
      {"PNG one wider than the cap",
       encodePngFile(pngFile(33, 2, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(66, 5))), 32,
       false},
      {"PNG one taller than the cap",
       encodePngFile(pngFile(2, 33, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(66, 5))), 32,
       false},
      {"JPEG exactly at the cap", test::encodeJpeg(test::gradient(32, 8)), 32, true},
      {"JPEG one wider than the cap", test::encodeJpeg(test::gradient(33, 8)), 32, false},
      {"JPEG one taller than the cap", test::encodeJpeg(test::gradient(8, 33)), 32, false},
      // Honouring these headers would take 40 GB and 14 GB: the cap must refuse them first.
      {"PNG header claiming 100000x100000", pngHeaderOnly(100000, 100000), 4096, false},
      {"JPEG header claiming 60000x60000", jpegClaiming(60000, 60000), 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    error.clear();
    const auto image = decodeImage(c.bytes, error, c.cap);
    EXPECT_EQ(image.has_value(), c.accepted) << error;
    if (!c.accepted) {
      // The wording matters: the header-only PNG would fail later anyway for lack of pixel data,
      // and that failure must not count as the cap at work.
      EXPECT_NE(error.find("over the cap"), std::string::npos) << error;
    }
    // The size query, which a picture known only by its header rests on, holds the same cap.
    error.clear();
    const auto size = readImageSize(c.bytes, error, c.cap);
    EXPECT_EQ(size.has_value(), c.accepted) << error;
    if (size && image) {
      EXPECT_EQ(std::pair(size->width, size->height), std::pair(image->width, image->height));
    }
    if (!c.accepted) {
      EXPECT_NE(error.find("over the cap"), std::string::npos) << error;
    }
  }
}

TEST(DecodeImage, MalformedDataIsAnErrorNeverACrash) {
  const std::vector<uint8_t> png =
      encodePngFile(pngFile(24, 24, PNG_COLOR_TYPE_RGB, 8, rgbRamp(24)));
  const std::vector<uint8_t> jpeg = test::encodeJpeg(test::gradient(48, 48));
  auto head = [](const std::vector<uint8_t>& v, size_t n) {
    return std::vector<uint8_t>(v.begin(), v.begin() + std::min(n, v.size()));
  };
  // Works on its own copy, so the other cases keep an intact file. XOR with a nonzero value is
  // sure to change the byte.
  auto flipped = [](std::vector<uint8_t> v, size_t at) {
    v[at] ^= 0x5A;
    return v;
  };
  // Offset of the chunk type, with the four length bytes before it. 0 can stand for not found
  // because a PNG starts with its signature.
  const size_t idat = [&] {
    for (size_t i = 0; i + 4 < png.size(); ++i)
      if (std::memcmp(&png[i], "IDAT", 4) == 0) return i;
    return size_t{0};
  }();
  ASSERT_NE(idat, 0u);

  // sizeKnown: the header is sound, so the size query answers and only decoding finds the fault.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int sizeKnown;  // the side of the square picture, 0: the header itself is refused
  };
  // The cuts follow the PNG layout. 20 bytes are the signature (8), length (4), type (4) and width
  // (4), so the height is missing. The end chunk has no data and takes 12 bytes: length, type and
  // checksum.
  const Case cases[] = {
      {"empty", {}, 0},
      {"neither format", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0},
      {"PNG signature alone", head(png, 8), 0},
      {"PNG cut inside the header", head(png, 20), 0},
      {"PNG cut inside the pixel data", head(png, idat + 30), 24},
      {"PNG without its end chunk", head(png, png.size() - 12), 24},
      {"PNG with damaged pixel data", flipped(png, idat + 10), 24},
      {"PNG header claiming zero width", pngHeaderOnly(0, 10), 0},
      {"JPEG start marker alone", {0xFF, 0xD8, 0xFF}, 0},
      {"JPEG cut in half", head(jpeg, jpeg.size() / 2), 48},
      {"JPEG cut before its end marker", head(jpeg, jpeg.size() - 2), 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(decodeImage(c.bytes, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    const auto size = readImageSize(c.bytes, error);
    EXPECT_EQ(size.has_value(), c.sizeKnown > 0) << error;
    if (size) {
      EXPECT_EQ(size->width, c.sizeKnown);
      EXPECT_EQ(size->height, c.sizeKnown);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// ---- files ----

TEST(WritePng, RefusesBadInputAndKeepsTheExistingFile) {
  TempDir dir;
  const fs::path target = dir.path / "cover.png";
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // writePng runs.
  std::ofstream(target) << "previous cover";
  // No pixels at all, 15 bytes where 2x2 RGBA needs 16, and a negative width.
  const Image bad[] = {Image{}, pixels(2, 2, std::vector<uint8_t>(15)), pixels(-1, 4, {})};
  for (const Image& image : bad) {
    std::string error;
    EXPECT_FALSE(writePng(target, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(target), "previous cover");
  }
  std::string error;
  EXPECT_FALSE(writePng(dir.path / "no such folder" / "x.png", test::gradient(2, 2), error));
  EXPECT_FALSE(error.empty());
  // The writer must not create missing parent folders.
  EXPECT_FALSE(fs::exists(dir.path / "no such folder"));
}

TEST(LoadImageFile, NamesTheFileInItsErrors) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(loadImageFile(dir.path / "missing.png", error));
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;

  const fs::path garbage = dir.path / "garbage.jpg";
  // Long enough to be read, but it begins with neither format's signature.
  std::ofstream(garbage) << "not a picture at all";
  error.clear();
  EXPECT_FALSE(loadImageFile(garbage, error));
  EXPECT_NE(error.find("garbage.jpg"), std::string::npos) << error;
}

}  // namespace
}  // namespace bc
