// The UI overlay pass: the frame's UiDrawList as textured quads in canvas units.
#include <algorithm>
#include <cmath>

#include "platform/render/renderer_local.h"
#include "platform/text/glyph_atlas.h"

namespace bc {

using namespace render_detail;

namespace {

// Canvas rectangle -> pixel scissor box (x, y from the bottom-left, width, height), clamped.
std::array<int, 4> scissorFor(Vec2 clipMin, Vec2 clipMax, Vec2 canvas, int width, int height) {
  // Canvas coordinates have their origin at the centre with y up, so half the canvas is added
  // before scaling. On a canvas 1080 wide over a 540 pixel frame sx is 0.5, and x = 0 lands on
  // pixel 270. The caller must have ruled out a zero canvas size.
  const float sx = float(width) / canvas.x, sy = float(height) / canvas.y;
  // Clamped before rounding: unclipped quads carry huge rectangles.
  const auto px = [&](float x) {
    // Both edges are rounded, not the width, so two clip rectangles that share an edge meet on the
    // same pixel.
    return static_cast<int>(
        std::lround(std::clamp((x + canvas.x * 0.5f) * sx, 0.0f, float(width))));
  };
  const auto py = [&](float y) {
    return static_cast<int>(
        std::lround(std::clamp((y + canvas.y * 0.5f) * sy, 0.0f, float(height))));
  };
  const int x0 = px(clipMin.x), x1 = px(clipMax.x), y0 = py(clipMin.y), y1 = py(clipMax.y);
  // An inverted clip rectangle becomes an empty box, since glScissor rejects negative sizes.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

// Works in two passes: the quads become vertices and batches on the CPU, then one upload feeds a
// draw call per batch. The atlas is brought up to date first, because the quad loop takes its
// texture id.
void Renderer::Impl::drawUi() {
  if (!ui || ui->quads.empty() || ui->canvasSize.x <= 0 || ui->canvasSize.y <= 0) return;

  const GlyphAtlas* atlas = ui->atlas;
  if (atlas && (atlas != atlasOwner || atlas->version() != atlasVersion)) {
    if (!atlasTexture) atlasTexture = gl::Texture::make();
    glBindTexture(GL_TEXTURE_2D, atlasTexture.id());
    // Storage is reallocated when the size or the atlas object changes; a mere version change
    // overwrites the texels in place.
    if (atlas->width() != atlasWidth || atlas->height() != atlasHeight || atlas != atlasOwner)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width(), atlas->height(), 0, GL_RED,
                   GL_UNSIGNED_BYTE, atlas->pixels().data());
    else
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas->width(), atlas->height(), GL_RED,
                      GL_UNSIGNED_BYTE, atlas->pixels().data());
    atlasOwner = atlas;
    atlasVersion = atlas->version();
    atlasWidth = atlas->width();
    atlasHeight = atlas->height();
  }

  uiVertices.clear();
  uiBatches.clear();
  for (const UiQuad& q : ui->quads) {
    if (q.glyph && !atlas) continue;
    std::array<int, 4> box = scissorFor(q.clipMin, q.clipMax, ui->canvasSize, width, height);
    // scissorFor() measures from the frame's corner, while glScissor counts from the drawable's,
    // so the bars are added here.
    box[0] += frameX;
    box[1] += frameY;
    if (box[2] == 0 || box[3] == 0) continue;  // clipped away entirely
    const GLuint tex = q.glyph ? atlasTexture.id() : textureFor(q.picture);
    // Only neighbouring quads are merged. Sorting by texture would save draws but break the
    // back-to-front order of the list.
    if (uiBatches.empty() || uiBatches.back().texture != tex || uiBatches.back().glyph != q.glyph ||
        uiBatches.back().scissor != box)
      uiBatches.push_back({static_cast<GLint>(uiVertices.size()), 0, tex, q.glyph, box});
    // uv v runs down the picture, as the texture's rows do.
    Vec2 tl{q.min.x, q.max.y}, tr{q.max.x, q.max.y}, br{q.max.x, q.min.y}, bl{q.min.x, q.min.y};
    // Turns the corners counterclockwise about the pivot, in radians; the clip box stays upright.
    if (q.angle != 0) {
      const float c = std::cos(q.angle), s = std::sin(q.angle);
      const auto turn = [&](Vec2 p) {
        const Vec2 d = p - q.pivot;
        return q.pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
      };
      tl = turn(tl), tr = turn(tr), br = turn(br), bl = turn(bl);
    }
    const UiVertex a{tl, {q.uvMin.x, q.uvMin.y}, q.color};
    const UiVertex b{tr, {q.uvMax.x, q.uvMin.y}, q.color};
    const UiVertex c{br, {q.uvMax.x, q.uvMax.y}, q.color};
    const UiVertex d{bl, {q.uvMin.x, q.uvMax.y}, q.color};
    uiVertices.insert(uiVertices.end(), {a, b, c, a, c, d});
    uiBatches.back().count += 6;
  }
  if (uiVertices.empty()) return;

  glBindVertexArray(uiVao.id());
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
               uiVertices.data(), GL_STREAM_DRAW);
  glUseProgram(uiProgram.program.id());
  glUniform2f(uiProgram.halfCanvas, ui->canvasSize.x * 0.5f, ui->canvasSize.y * 0.5f);
  glUniform1i(uiProgram.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that half-transparent UI over an opaque frame leaves alpha at
  // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  for (const UiBatch& b : uiBatches) {
    glScissor(b.scissor[0], b.scissor[1], b.scissor[2], b.scissor[3]);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glBindSampler(0, b.glyph ? atlasSampler.id() : clampSampler.id());
    glUniform1f(uiProgram.glyph, b.glyph ? 1.0f : 0.0f);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  // glClear obeys the scissor box and the depth mask, so leaving either as set here would spoil a
  // later clear.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace bc
