/*
 * Holds the GLSL source for the renderer's four programs: instanced meshes, strips with sparks,
 * the sky and the UI. Each vertex stage hands its varyings to the fragment stage of the same pair
 * by name, and the attribute locations must agree with the vertex layouts set up on the C++ side.
 * Meshes and strips work in world space and share one fog formula, so they fade alike at the same
 * distance. Colours leave every shader with straight, not premultiplied, alpha, which the blend
 * factors have to match.
 */
#include "platform/render/shaders.h"

namespace bc::shaders {

// With scales (2, 1, 1) the squared lengths are (4, 1, 1), so a normal (1, 1, 0) becomes (0.25, 1,
// 0) and the matrix turns it into (0.5, 1, 0) before rotation, which is n / scale. The floor of
// 1e-12 avoids dividing by zero on a flattened axis. The result is not unit length; the fragment
// stage normalizes it. Integer varyings such as vLights must be flat.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvTransform;  // offset xy, scale zw
layout(location = 10) in uvec2 iLights;     // indices + 1 of the lights that reach it, a byte each
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
flat out uvec2 vLights;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // model = T * R * S: dividing by the squared axis scales gives R * S^-1 * n, the true normal.
  vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                 dot(model[2].xyz, model[2].xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-12)));
  vWorld = world.xyz;
  vUv = aUv * iUvTransform.zw + iUvTransform.xy;
  vColor = iColor;
  vEmission = iEmission.rgb;
  vLights = iLights;
  gl_Position = uViewProj * world;
}
)";

// The array size 32 and the loop bound 8 must follow kMaxSceneLights and kMaxLightsPerMesh. Codes
// are read from the lowest byte up: vLights.x = 0x0403 gives lights 2 and 3, then stops at the
// zero byte. Falloff reaches zero at the range; at half of it x is 0.75 and att 0.5625. A spot
// with cosine 0.8 at its edge is at full strength from 0.85 inwards. Emission is added after
// lighting, so it glows in the dark, but before fog, which still hides it.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
flat in uvec2 vLights;
uniform sampler2D uTexture;
uniform float uLit;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uMainDir;    // towards the main light
uniform vec3 uMainColor;  // colour * intensity, black without a main light
uniform vec4 uLightPosRange[32];
uniform vec4 uLightColorType[32];  // rgb: colour * intensity; w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDirCos[32];     // xyz: where the light shines; w: cosine of the half cone
uniform vec4 uFog;                // rgb colour, w density (0: no fog)
out vec4 fragColor;

vec3 lighting(vec3 n, vec3 p) {
  vec3 sum = uAmbient + uMainColor * max(dot(n, uMainDir), 0.0);
  // Only the lights that reach this mesh: the list is the same for all of a draw's fragments, so
  // every fragment leaves the loop at the same step.
  for (int k = 0; k < 8; ++k) {
    uint code = ((k < 4 ? vLights.x : vLights.y) >> uint(8 * (k % 4))) & 255u;
    if (code == 0u) break;
    int i = int(code) - 1;
    vec4 ct = uLightColorType[i];
    vec4 dc = uLightDirCos[i];
    if (ct.w < 0.5) {
      sum += ct.rgb * max(dot(n, -dc.xyz), 0.0);
      continue;
    }
    vec4 pr = uLightPosRange[i];
    vec3 d = pr.xyz - p;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float x = clamp(1.0 - (dist * dist) / max(pr.w * pr.w, 1e-6), 0.0, 1.0);
    float att = x * x;
    if (ct.w > 1.5) att *= smoothstep(dc.w, mix(dc.w, 1.0, 0.25), dot(-l, dc.xyz));
    sum += ct.rgb * att * max(dot(n, l), 0.0);
  }
  return sum;
}

void main() {
  vec4 albedo = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  vec3 rgb = albedo.rgb;
  if (uLit > 0.5) rgb *= lighting(normalize(vNormal), vWorld);
  rgb += vEmission;
  if (uFog.w > 0.0) {
    float d = uFog.w * length(vWorld - uEye);
    rgb = mix(uFog.rgb, rgb, exp(-d * d));
  }
  fragColor = vec4(rgb, albedo.a);
}
)";

// Positions arrive in world space, so there is no model matrix and vWorld can serve the fog
// directly.
const char* const kStripVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUv = aUv * uUvTransform.zw + uUvTransform.xy;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// A spark takes its shape from uv alone: full at the centre, 0.5625 halfway out, and zero from the
// inscribed circle to the corners, which hides the quad. Its fog fades to black because the spark
// is added to a frame already fogged; mixing in the fog colour would add that colour a second
// time.
const char* const kStripFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform float uSpark;  // 1: a soft round spark added to the frame; 0: a textured line
uniform vec3 uEye;
uniform vec4 uFog;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uTint;
  float fog = 1.0;
  if (uFog.w > 0.0) {
    float d = uFog.w * length(vWorld - uEye);
    fog = exp(-d * d);
  }
  if (uSpark > 0.5) {
    vec2 q = vUv * 2.0 - 1.0;
    float fall = clamp(1.0 - dot(q, q), 0.0, 1.0);
    c.a *= fall * fall;
    c.rgb *= fog;  // added light fades into the fog
  } else {
    c *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    c.rgb = mix(uFog.rgb, c.rgb, fog);
  }
  fragColor = c;
}
)";

// Corners (-1, -1), (3, -1) and (-1, 3) cover the whole view, built from gl_VertexID without any
// vertex buffer. Depth is a middling 0, so draw order and depth state, not position, must keep the
// sky behind the scene.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The view ray runs between the pixel's unprojected near and far points. An orthographic camera
// has parallel rays, which would give one flat colour, so screen height stands in for elevation.
// At 45 degrees e is 0.5, a third of the way from uMiddle to uUpper; below the horizon the clamp
// holds uLower.
const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform float uOrtho;
uniform vec3 uUpper;
uniform vec3 uMiddle;
uniform vec3 uLower;
out vec4 fragColor;
void main() {
  float e;  // elevation of the view ray: 0 at the horizon, 1 at the zenith
  if (uOrtho > 0.5) {
    e = vNdc.y * 0.5 + 0.5;
  } else {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    e = asin(clamp(dir.y, -1.0, 1.0)) / 1.5707964;
  }
  vec3 c = e < 0.25 ? mix(uLower, uMiddle, clamp(e / 0.25, 0.0, 1.0))
                    : mix(uMiddle, uUpper, clamp((e - 0.25) / 0.75, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

// Dividing by half the canvas maps its edges to -1 and 1: with a half width of 540, x = 270 lands
// at 0.5.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uHalfCanvas;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uHalfCanvas, 0.0, 1.0);
}
)";

// Unlike the mesh and strip shaders this one does not flip v, because drawUi() already gives the
// top corners uvMin.y.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uGlyph;  // 1: the texture is glyph coverage in its red channel
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uGlyph > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

}  // namespace bc::shaders
