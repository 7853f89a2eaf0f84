#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/StartupTimes.h"
#include "engine/input/Screen.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/UiDrawing.h"
#include "engine/scene/Camera.h"

namespace pc {
namespace {

// The look every lit surface shares: one sun, a sky/ground ambient, and haze towards the
// horizon. Both scene programs are built with it, so the sea and the island cannot drift apart.
const char* kLookGlsl = R"(
uniform vec3 uTowardsSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
vec3 Light(vec3 normal, vec3 color) {
  vec3 n = normalize(normal);
  float sun = max(dot(n, uTowardsSun), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  return color * (ambient + uSunColor * sun);
}
vec4 Haze(vec3 lit, vec3 world, float alpha) {
  float fog = clamp((distance(world, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  return vec4(mix(lit, uFogColor, fog * fog), alpha);
}
)";

// The island's shapes, lit and hazed per vertex. Every face has one normal, so lighting per
// vertex is exact, and haze per vertex is close enough on anything island-sized; a pixel then
// only takes its colour. A software renderer spends most of a frame on pixels, so this keeps
// the frame short.
//
// Drawn instanced, one call for every shape of a kind: each instance brings the top three rows
// of its model matrix and its colour. The normal goes through the columns' cross products,
// which are the inverse transpose up to a factor whose sign is the determinant's.
//
// Every shape's vertices lie in one texture (a position and a normal texel each), and each
// instance brings where its mesh starts and how many vertices it has, so that one call draws
// shapes of every kind, front to back. A call runs as many vertices per instance as its
// largest mesh has; the rest of a smaller mesh's collapse onto one point outside the view,
// which leaves nothing to draw. Shapes are sorted into a few calls by their meshes' sizes so
// that a box never runs a sphere's vertices.
const char* kShapeVertexHead = R"(#version 300 es
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec3 aMesh;  // first vertex, vertex count, a ring's inner radius
uniform highp sampler2D uShapes;
uniform mat4 uViewProjection;
out vec4 vColor;
)";
const char* kShapeVertexMain = R"(
ivec2 Texel(int index) { return ivec2(index % SHAPE_TEXTURE_WIDTH, index / SHAPE_TEXTURE_WIDTH); }
void main() {
  if (gl_VertexID >= int(aMesh.y)) {
    vColor = vec4(0.0);
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  int texel = (int(aMesh.x) + gl_VertexID) * 2;
  // A ring's inner vertices (w = 0) lie on its rim in the texture and are drawn in at the
  // instance's inner radius: one mesh for every ring.
  vec4 stored = texelFetch(uShapes, Texel(texel), 0);
  float reach = mix(aMesh.z, 1.0, stored.w);
  vec3 aPosition = vec3(stored.x * reach, stored.y, stored.z * reach);
  vec3 aNormal = texelFetch(uShapes, Texel(texel + 1), 0).xyz;
  vec4 local = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(aRow0, local), dot(aRow1, local), dot(aRow2, local));
  vec3 x = vec3(aRow0.x, aRow1.x, aRow2.x);
  vec3 y = vec3(aRow0.y, aRow1.y, aRow2.y);
  vec3 z = vec3(aRow0.z, aRow1.z, aRow2.z);
  vec3 normal = cross(y, z) * aNormal.x + cross(z, x) * aNormal.y + cross(x, y) * aNormal.z;
  normal *= sign(dot(x, cross(y, z)));
  vColor = Haze(Light(normal, aColor.rgb), world, aColor.a);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kShapeFragmentShader = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The sea, one huge flat plane: its light is the same everywhere (worked out per vertex),
// its slow crossing swells and its haze per pixel.
const char* kSeaVertexHead = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
out vec3 vLit;
out vec3 vWorld;
)";
const char* kSeaVertexMain = R"(
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vLit = Light(uNormalMatrix * aNormal, uColor.rgb);
  gl_Position = uViewProjection * world;
}
)";
const char* kSeaFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vLit;
in vec3 vWorld;
uniform float uSwell;
uniform float uTime;
out vec4 fragColor;
)";
const char* kSeaFragmentMain = R"(
void main() {
  vec3 lit = vLit * (1.0 + uSwell * sin(vWorld.x * 0.21 + uTime * 0.8) * sin(vWorld.z * 0.17 - uTime * 0.6));
  fragColor = Haze(lit, vWorld, 1.0);
}
)";

// The part of the screen where neither the island nor the sea can be (see SkyCorners), as a
// fan of up to five corners in normalised device coordinates, at the far plane: drawn after
// everything opaque with the depth test, the sky only fills what nothing else covers.
const char* kSkyVertexShader = R"(#version 300 es
uniform vec2 uCorners[5];
out vec2 vNdc;
void main() {
  // Triangle k of the fan is corners 0, k + 1, k + 2.
  int triangle = gl_VertexID / 3;
  int corner = gl_VertexID - triangle * 3;
  vec2 at = uCorners[corner == 0 ? 0 : triangle + corner];
  vNdc = at;
  gl_Position = vec4(at, 1.0, 1.0);
}
)";

const char* kSkyFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 direction = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  float t = smoothstep(0.0, 0.6, direction.y);
  fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// How much the swells brighten and darken the sea. Both swells (0.8 and 0.6 radians a
// second) repeat after 10 pi seconds; the shader gets time modulo that, so a long session
// keeps float precision.
constexpr float kSeaSwell = 0.05f;
constexpr double kSwellPeriod = 10.0 * std::numbers::pi;
// The sea is a square this wide kept centred under the camera, so it never ends.
constexpr float kSeaSize = 1600.0f;
// Only wide, flat-topped shapes catch blob shadows (ground, plateaus, wharfs), never the
// caster's own limbs or small props.
constexpr float kMinSurfaceWidth = 2.0f;
constexpr float kShadowAlpha = 0.4f;
// A shadow fades out as its caster rises this high above the surface.
constexpr float kShadowFadeHeight = 6.0f;
constexpr float kShadowLift = 0.03f;
// A shadow reaches a little past its caster's sides, and is never a speck.
constexpr float kShadowSpread = 0.75f;
constexpr float kMinShadowRadius = 0.15f;

MeshChoice ShapeOf(MeshRenderer& renderer) {
  MeshChoice choice = ChooseMesh(renderer.mesh, renderer.innerRadius);
  if (!choice.warning.empty() && !renderer.warnedUnknownMesh) {
    renderer.warnedUnknownMesh = true;
    Log::Warning("MeshRenderer on " + renderer.Object().Path() + ": " + choice.warning);
  }
  return choice;
}

// Where the sky must be drawn, as corners of a convex polygon in normalised device coordinates
// (returned: how many, 0 to 5). The sea is a square kSeaSize wide under the camera; every pixel
// whose view ray meets its plane nearer than a view depth D meets the sea itself, so only the
// pixels beyond (or above the horizon) can show anything else. For a ray through (x, y) scaled
// to a view depth of one, r(x, y) = forward + x * right' + y * up', its height r.y is linear
// on the screen, and "meets the sea within D" is r.y <= -h / D (h the eye's height above the
// sea): the sky's part of the screen is a half-plane, the screen clipped to it.
//
// `seaCoversTheRest` says whether the sea (and what stands on it) surely covers the rest, so
// that the frame needs no colour clear: false with the eye at or below the sea, or the sea
// cut by the near plane at the screen's edge.
int SkyCorners(const Mat4& viewProjection, Vec3 eye, float seaLevel, float seaReach,
               float nearClip, float farClip, std::array<Vec2, 5>& corners,
               bool& seaCoversTheRest) {
  const Mat4 inverse = glm::inverse(viewProjection);
  const auto rayThrough = [&](Vec2 ndc) {
    const Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
    const Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
    return Vec3(farPoint) / farPoint.w - Vec3(nearPoint) / nearPoint.w;
  };
  const Vec3 forward = glm::normalize(rayThrough(Vec2(0.0f)));
  const auto unitDepth = [&](Vec2 ndc) {
    const Vec3 ray = rayThrough(ndc);
    return ray / glm::dot(ray, forward);
  };
  const float middle = unitDepth(Vec2(0.0f)).y;
  const float perX = unitDepth(Vec2(1.0f, 0.0f)).y - middle;
  const float perY = unitDepth(Vec2(0.0f, 1.0f)).y - middle;
  const std::array<Vec2, 4> screen = {Vec2(-1.0f, -1.0f), Vec2(1.0f, -1.0f), Vec2(1.0f, 1.0f),
                                      Vec2(-1.0f, 1.0f)};
  const float height = eye.y - seaLevel;
  float longest = 0.0f;
  float steepest = 0.0f;
  for (const Vec2 c : screen) {
    const Vec3 ray = unitDepth(c);
    longest = std::max(longest, glm::length(ray));
    steepest = std::min(steepest, ray.y);
  }
  // A point at view depth D lies at most D * longest from the eye, so within the sea's reach.
  const float depth = std::min(seaReach / longest, 0.99f * farClip);
  seaCoversTheRest = height > 0.0f && (steepest >= 0.0f || height / -steepest > 1.02f * nearClip);
  if (height <= 0.0f) {
    std::copy(screen.begin(), screen.end(), corners.begin());
    return 4;
  }
  const float limit = -height / depth;
  const auto side = [&](Vec2 c) { return middle + perX * c.x + perY * c.y - limit; };
  int count = 0;
  for (size_t k = 0; k < screen.size(); ++k) {
    const Vec2 a = screen[k];
    const Vec2 b = screen[(k + 1) % screen.size()];
    const float sa = side(a);
    const float sb = side(b);
    if (sa > 0.0f) corners[count++] = a;
    if ((sa > 0.0f) != (sb > 0.0f)) corners[count++] = a + (b - a) * (sa / (sa - sb));
  }
  return count >= 3 ? count : 0;
}

// World-space bounds of a unit primitive under `model`.
void Bounds(const Mat4& model, Vec3& low, Vec3& high) {
  low = Vec3(1e30f);
  high = Vec3(-1e30f);
  for (int k = 0; k < 8; ++k) {
    const Vec3 corner{(k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f};
    const Vec3 p = Vec3(model * Vec4(corner, 1.0f));
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
}

// The six planes of a view-projection's frustum, each as (normal, distance) with the inside
// where dot(normal, p) + distance >= 0.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  const Mat4 t = glm::transpose(m);
  std::array<Vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : planes) p /= glm::length(Vec3(p));
  return planes;
}

// Whether a world box may show: false only when it lies wholly outside one plane.
bool BoxInView(const std::array<Vec4, 6>& planes, Vec3 low, Vec3 high) {
  for (const Vec4& p : planes) {
    const Vec3 farthest{p.x >= 0.0f ? high.x : low.x, p.y >= 0.0f ? high.y : low.y,
                        p.z >= 0.0f ? high.z : low.z};
    if (glm::dot(Vec3(p), farthest) + p.w < 0.0f) return false;
  }
  return true;
}

// The shapes' vertices are laid out in rows of this many texels.
constexpr int kShapeTextureWidth = 1024;

// Which call a mesh of this many vertices goes into: boxes and planes, the round shapes'
// prisms and coarse shapes, the full spheres and capsules. Within a call every instance runs
// the largest mesh's vertex count, so none runs more than about four times its own.
int SizeClass(int vertexCount) {
  if (vertexCount <= 36) return 0;
  if (vertexCount <= 144) return 1;
  if (vertexCount <= 600) return 2;
  // The tops with holes (the island's ground).
  return 3;
}

// A round shape drawn smaller than this (its bounding sphere, in pixels of the scene) takes the
// coarse mesh: at that size its facets are below a pixel's worth of difference.
constexpr float kCoarseBelowPixels = 16.0f;

// Whether a unit shape under `inner` (in the space of `outer`'s unit shape) lies wholly inside
// the closed shape `outer`: each face of `outer` bounds the support of `inner`'s shape (a
// superset of what any of its meshes draws) in that face's direction. A cylinder is taken as
// its coarse six-sided prism, which lies inside the full one.
bool WhollyInside(MeshShape innerShape, const Mat4& inner, MeshShape outer) {
  const Vec3 centre{inner[3]};
  const glm::mat3 linear{inner};
  const auto support = [&](Vec3 n) {
    const Vec3 m = glm::transpose(linear) * n;
    const float across = std::sqrt(m.x * m.x + m.z * m.z);
    float reach = 0.0f;
    switch (innerShape) {
      case MeshShape::Box:
      case MeshShape::Sides:
        reach = std::abs(m.x) + std::abs(m.y) + std::abs(m.z);
        break;
      case MeshShape::Sphere:
        reach = glm::length(m);
        break;
      case MeshShape::Cylinder:
      case MeshShape::Cone:
      case MeshShape::Ring:
        reach = across + std::abs(m.y);
        break;
      case MeshShape::Capsule:
        reach = glm::length(m) + std::abs(m.y);
        break;
      case MeshShape::Plane:
        reach = std::abs(m.x) + std::abs(m.z);
        break;
    }
    return glm::dot(n, centre) + 0.5f * reach;
  };
  if (support(kUp) > 0.5f || support(-kUp) > 0.5f) return false;
  if (outer == MeshShape::Box) {
    return support(kRight) <= 0.5f && support(-kRight) <= 0.5f && support(kForward) <= 0.5f &&
           support(-kForward) <= 0.5f;
  }
  // The prism's side faces look between its corners, which stand at every sixth of a turn.
  const float apothem = 0.5f * std::cos(std::numbers::pi_v<float> / kCoarseRoundSegments);
  for (int face = 0; face < kCoarseRoundSegments; ++face) {
    const float angle = std::numbers::pi_v<float> * (2.0f * static_cast<float>(face) + 1.0f) /
                        static_cast<float>(kCoarseRoundSegments);
    if (support(Vec3(std::cos(angle), 0.0f, std::sin(angle))) > apothem) return false;
  }
  return true;
}

// Twice the signed area of triangle a, b, c seen from above: positive when it turns the way
// the meshes wind around +Y.
float TurnAboutUp(Vec2 a, Vec2 b, Vec2 c) {
  const Vec2 u = b - a;
  const Vec2 v = c - a;
  return u.y * v.x - u.x * v.y;
}

// The sea's square (`outer`, four corners) less a convex hole inside it, as triangles facing
// up, written into `out` (room for hole.size() + 4 triangles); how many vertices, or 0 when the
// hole does not lie wholly inside. Each edge of the hole makes a triangle with the square's
// corner farthest out from it; between two edges the hole's corner fans out to the square's
// corners that lie between those two.
size_t SeaAroundHole(const std::array<Vec2, 4>& outer, const Vec2* hole, size_t holeCount,
                     float height, MeshVertex* out) {
  if (holeCount < 3) return 0;
  // Both polygons turn the same way as the triangles they make.
  const float holeTurn = TurnAboutUp(hole[0], hole[1], hole[2]);
  const float outerTurn = TurnAboutUp(outer[0], outer[1], outer[2]);
  if (holeTurn == 0.0f) return 0;
  const auto holeAt = [&](size_t k) {
    k %= holeCount;
    return holeTurn > 0.0f ? hole[k] : hole[holeCount - 1 - k];
  };
  const auto outerAt = [&](size_t k) {
    k %= 4;
    return outerTurn > 0.0f ? outer[k] : outer[3 - k];
  };
  for (size_t k = 0; k < holeCount; ++k) {
    for (size_t e = 0; e < 4; ++e) {
      if (TurnAboutUp(outerAt(e), outerAt(e + 1), holeAt(k)) <= 0.0f) return 0;
    }
  }
  // The square's corner farthest outside the hole's edge k.
  const auto farthest = [&](size_t k) {
    size_t best = 0;
    float bestOut = 0.0f;
    for (size_t e = 0; e < 4; ++e) {
      const float outside = -TurnAboutUp(holeAt(k), holeAt(k + 1), outerAt(e));
      if (e == 0 || outside > bestOut) {
        best = e;
        bestOut = outside;
      }
    }
    return best;
  };
  size_t written = 0;
  const auto emit = [&](Vec2 a, Vec2 b, Vec2 c) {
    for (const Vec2 p : {a, b, c}) out[written++] = MeshVertex{Vec3(p.x, height, p.y), kUp};
  };
  size_t corner = farthest(0);
  for (size_t k = 0; k < holeCount; ++k) {
    emit(holeAt(k + 1), holeAt(k), outerAt(corner));
    const size_t next = farthest(k + 1);
    for (size_t step = 0; corner != next && step < 4; ++step) {
      emit(holeAt(k + 1), outerAt(corner), outerAt(corner + 1));
      corner = (corner + 1) % 4;
    }
  }
  // Winding as the sea's plane winds (counter-clockwise around +Y, see Mesh.h).
  for (size_t v = 0; v < written; v += 3) {
    const Vec2 a{out[v].position.x, out[v].position.z};
    const Vec2 b{out[v + 1].position.x, out[v + 1].position.z};
    const Vec2 c{out[v + 2].position.x, out[v + 2].position.z};
    if (TurnAboutUp(a, b, c) < 0.0f) std::swap(out[v + 1], out[v + 2]);
  }
  return written;
}

bool Contains(Vec3 outerLow, Vec3 outerHigh, Vec3 low, Vec3 high) {
  return glm::all(glm::lessThanEqual(outerLow, low)) &&
         glm::all(glm::lessThanEqual(high, outerHigh));
}

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (emptyVertexArray_ != 0) glDeleteVertexArrays(1, &emptyVertexArray_);
  if (instanceBuffer_ != 0) glDeleteBuffers(1, &instanceBuffer_);
  if (shapeArray_ != 0) glDeleteVertexArrays(1, &shapeArray_);
  if (seaArray_ != 0) glDeleteVertexArrays(1, &seaArray_);
  if (seaBuffer_ != 0) glDeleteBuffers(1, &seaBuffer_);
  if (shapeTexture_ != 0) glDeleteTextures(1, &shapeTexture_);
}

bool Renderer::Init(std::string& error, const std::filesystem::path& fontFile) {
  std::string fontError;
  if (!font_.Load(fontFile, fontError)) Log::Warning(fontError + "; texts are not drawn");
  StartupTimes::Step("font atlas baked");
  const std::string shapeVertex = std::string(kShapeVertexHead) + "#define SHAPE_TEXTURE_WIDTH " +
                                  std::to_string(kShapeTextureWidth) + "\n" + kLookGlsl +
                                  kShapeVertexMain;
  const std::string seaVertex = std::string(kSeaVertexHead) + kLookGlsl + kSeaVertexMain;
  const std::string seaFragment = std::string(kSeaFragmentHead) + kLookGlsl + kSeaFragmentMain;
  if (!sceneProgram_.Build("scene", shapeVertex.c_str(), kShapeFragmentShader, error)) return false;
  if (!seaProgram_.Build("sea", seaVertex.c_str(), seaFragment.c_str(), error)) return false;
  seaSlots_ = {seaProgram_.Uniform("uModel"), seaProgram_.Uniform("uNormalMatrix"),
               seaProgram_.Uniform("uColor")};
  if (!skyProgram_.Build("sky", kSkyVertexShader, kSkyFragmentShader, error)) return false;
  StartupTimes::Step("scene shaders built");
  if (!quads_.Init(font_, error)) return false;
  StartupTimes::Step("quad batch set up");
  if (!target_.Init(error)) return false;
  // A window without depth answers the size query with an error (GL ES 3.0 and WebGL 2 alike).
  GLint depthBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  while (glGetError() != GL_NO_ERROR) {
  }
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  windowDepth_ = glGetError() == GL_NO_ERROR && depthBits > 0;
  glGenVertexArrays(1, &emptyVertexArray_);
  glGenBuffers(1, &instanceBuffer_);
  MakeShapeTexture();
  glGenVertexArrays(1, &seaArray_);
  glGenBuffers(1, &seaBuffer_);
  glBindVertexArray(seaArray_);
  glBindBuffer(GL_ARRAY_BUFFER, seaBuffer_);
  SetMeshVertexLayout();
  glBindVertexArray(0);
  sceneProgram_.Use();
  glUniform1i(sceneProgram_.Uniform("uShapes"), 0);
  initialised_ = true;
  return true;
}

void Renderer::Draw(World& world) {
  if (!initialised_) return;
  const Vec2 screen = Screen::Of(world).Size();
  const int screenWidth = static_cast<int>(screen.x);
  const int screenHeight = static_cast<int>(screen.y);
  const Camera* camera = Camera::Main(world);

  // Below the window's resolution the scene is drawn offscreen and scaled up onto the window;
  // at the window's own it is drawn straight into the window where the window has a depth
  // buffer: a 1:1 copy would cost a second write of every pixel for the same picture. A window
  // opened without one (a scale fixed below 1: the copy up is cheapest onto such a window)
  // always takes the offscreen picture. Without a camera (no scene), or when the driver cannot
  // draw offscreen, it is drawn in place too.
  const float scale = scale_.Scale();
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(screen.x * scale)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(screen.y * scale)));
  const bool scaled = sceneWidth != screenWidth || sceneHeight != screenHeight;
  const bool offscreen =
      camera != nullptr && (scaled || !windowDepth_) && target_.Bind(sceneWidth, sceneHeight);
  if (offscreen) {
    glViewport(0, 0, sceneWidth, sceneHeight);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
  }
  const unsigned callsBefore = quads_.DrawCalls();
  frame_ = FrameReport{};
  frame_.sceneOffscreen = offscreen;
  Mat4 viewProjection{1.0f};
  bool seaCovers = false;
  if (camera != nullptr) {
    viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    frame_.skyCorners = SkyCorners(viewProjection, camera->GetTransform().Position(),
                                   environment_.seaLevel, 0.49f * kSeaSize, camera->nearClip,
                                   camera->farClip, skyCorners_, seaCovers);
  }
  // Sky, sea and island together cover every pixel of the scene when the sea does: then only
  // the depth is cleared. Otherwise the haze's colour stands behind everything.
  glDepthMask(GL_TRUE);
  if (seaCovers) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(environment_.skyHorizon.r, environment_.skyHorizon.g,
                 environment_.skyHorizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  frame_.clearedColor = !seaCovers;

  // Blob shadows, labels, the UI and the pause overlay are one batch of quads where they can
  // be: one call for each kind of quad, not one for each layer. The shadows must go before
  // glass (which blends over them) and into the offscreen picture, so with either they are
  // drawn on their own.
  shadowsPending_ = false;
  if (camera != nullptr) {
    DrawScene(world, *camera, viewProjection,
              static_cast<float>(offscreen ? sceneHeight : screenHeight));
  }
  if (!shadowsPending_) quads_.Begin(viewProjection);
  UiDrawContext overlay{quads_, font_, screen, camera};
  if (offscreen) {
    target_.ScaleUpOnto(screenWidth, screenHeight);
    ++frame_.drawCalls;
    // The scene's picture covers the whole window whatever its resolution.
    quads_.TestSceneDepth(target_.DepthTexture(), Vec2(1.0f) / screen);
  }
  if (camera != nullptr) DrawWorldLabels(world, overlay);
  DrawCanvases(world, overlay);
  DrawOverlay(screen);
  // Labels test against the scene's depth (the window's own, or the offscreen texture's in the
  // shader); the UI lies on the near plane and always passes.
  if (camera != nullptr && !offscreen) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  quads_.Flush();
  glDepthMask(GL_TRUE);
  frame_.drawCalls += static_cast<int>(quads_.DrawCalls() - callsBefore);
}

void Renderer::DrawSky() {
  if (frame_.skyCorners == 0) return;
  // Only where nothing was drawn: at the far plane, behind everything, writing no depth.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  skyProgram_.Use();
  glUniformMatrix4fv(skyProgram_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(skyInverse_));
  glUniform3fv(skyProgram_.Uniform("uTop"), 1, glm::value_ptr(environment_.skyTop));
  glUniform3fv(skyProgram_.Uniform("uHorizon"), 1, glm::value_ptr(environment_.skyHorizon));
  glUniform2fv(skyProgram_.Uniform("uCorners"), static_cast<GLsizei>(skyCorners_.size()),
               glm::value_ptr(skyCorners_[0]));
  glBindVertexArray(emptyVertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3 * (frame_.skyCorners - 2));
  ++frame_.drawCalls;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void Renderer::DrawSea(const Mat4& model, const Color& color) {
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  glUniform4f(seaSlots_.color, color.r, color.g, color.b, color.a);
  if (frame_.seaHoleCorners > 0) {
    // Its corners are laid out in the world already.
    const Mat4 identity{1.0f};
    const glm::mat3 same{1.0f};
    glUniformMatrix4fv(seaSlots_.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(seaSlots_.normalMatrix, 1, GL_FALSE, glm::value_ptr(same));
    glBindVertexArray(seaArray_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(seaVertexCount_));
  } else {
    glUniformMatrix4fv(seaSlots_.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(seaSlots_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    const GpuMesh& mesh = meshes_.Get(MeshShape::Plane);
    glBindVertexArray(mesh.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, mesh.vertexCount);
  }
  ++frame_.drawCalls;
}

namespace {

int SegmentsOf(MeshDetail detail) {
  return detail == MeshDetail::Coarse ? kCoarseRoundSegments : kRoundSegments;
}

}  // namespace

bool Renderer::HoleWithin(const Vec2* corners, size_t count, const DrawItem& cover) {
  // Both are upright prisms, so seen from above each is its polygon: the hole's corners must
  // all lie within the cover's polygon, which is convex.
  const Mat4 toCover = glm::inverse(cover.model);
  const bool square = cover.shape == MeshShape::Box || cover.shape == MeshShape::Sides;
  const int coverSegments = SegmentsOf(cover.detail);
  const float apothem = 0.5f * std::cos(std::numbers::pi_v<float> / static_cast<float>(coverSegments));
  for (size_t k = 0; k < count; ++k) {
    const Vec3 local{toCover * Vec4(corners[k].x, 0.0f, corners[k].y, 1.0f)};
    if (square) {
      if (std::abs(local.x) > 0.5f + 1e-5f || std::abs(local.z) > 0.5f + 1e-5f) return false;
      continue;
    }
    for (int e = 0; e < coverSegments; ++e) {
      const float normal = std::numbers::pi_v<float> * (2.0f * static_cast<float>(e) + 1.0f) /
                           static_cast<float>(coverSegments);
      if (local.x * std::cos(normal) + local.z * std::sin(normal) > apothem + 1e-5f) return false;
    }
  }
  return true;
}

bool Renderer::HolesCovered(const DrawItem& open) const {
  const auto coveredBy = [&](const Vec2* corners, size_t count) {
    Vec2 low = corners[0];
    Vec2 high = corners[0];
    for (size_t k = 1; k < count; ++k) {
      low = glm::min(low, corners[k]);
      high = glm::max(high, corners[k]);
    }
    for (const RoundShape& cover : rounds_) {
      const DrawItem& over = items_[cover.item];
      // Standing from at or below the top to above it, and round the hole's box first.
      if (!cover.closed || &over == &open || over.low.y > open.high.y + 1e-4f ||
          over.high.y < open.high.y || over.low.x > low.x || over.low.z > low.y ||
          over.high.x < high.x || over.high.z < high.y) {
        continue;
      }
      if (HoleWithin(corners, count, over)) return true;
    }
    return false;
  };
  std::array<Vec2, kMaxHoleSides> corners{};
  if (open.holed < 0) {
    // A ring's own hole, at the corners of the mesh drawn.
    const int segments = SegmentsOf(open.detail);
    for (int k = 0; k < segments; ++k) {
      const float angle =
          2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(segments);
      const Vec4 corner{0.5f * open.innerRadius * std::cos(angle), 0.0f,
                        0.5f * open.innerRadius * std::sin(angle), 1.0f};
      const Vec4 world = open.model * corner;
      corners[static_cast<size_t>(k)] = Vec2(world.x, world.z);
    }
    return coveredBy(corners.data(), static_cast<size_t>(segments));
  }
  const HoledMesh& holed = holed_[static_cast<size_t>(open.holed)];
  for (const std::vector<Vec2>& outline :
       holed.variants[static_cast<size_t>(open.variant)].outlines) {
    const size_t count = std::min(outline.size(), corners.size());
    for (size_t k = 0; k < count; ++k) {
      const Vec4 world = open.model * Vec4(outline[k].x, 0.0f, outline[k].y, 1.0f);
      corners[k] = Vec2(world.x, world.z);
    }
    if (!coveredBy(corners.data(), count)) return false;
  }
  return true;
}

void Renderer::CutSeaUnderIsland(const Vec3& eye, float nearClip) {
  // The sea inside a closed, upright opaque shape that stands through it (the island's
  // ground) can never be seen from above that shape's top, so it is not drawn at all: the
  // ground's own pixels then are the only ones there. The widest such shape is cut out,
  // shrunk a little so that its walls always cover the seam.
  const float seaLevel = environment_.seaLevel;
  const auto upright = [](const DrawItem& item) {
    const Vec3 x{item.model[0]};
    const Vec3 y{item.model[1]};
    const Vec3 z{item.model[2]};
    const float tilt = 1e-4f * glm::length(y);
    return std::abs(x.y) <= tilt && std::abs(z.y) <= tilt && std::abs(y.x) <= tilt &&
           std::abs(y.z) <= tilt && y.y > 0.0f;
  };
  // A ring or a top with holes is closed seen from above when each hole lies within a closed
  // shape that stands from at or below its top to above it: the shallows under the foam, the
  // foam under the beach, the beach's holes under the meadows and the plateaus. Found in
  // passes, from the solid shapes out. Any live opaque shape covers, in view or not: a hole's
  // cover behind the camera still hides the sea under it. A plateau's cliff (its sides) is
  // closed under the slab that caps it.
  rounds_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    DrawItem& item = items_[i];
    item.closedTop = false;
    const bool shape = item.shape == MeshShape::Cylinder || item.shape == MeshShape::Ring ||
                       item.shape == MeshShape::Box || item.shape == MeshShape::Sides;
    if (!shape || !item.drawn || item.renderer->color.a < 1.0f || !upright(item)) continue;
    const bool solid =
        (item.shape == MeshShape::Cylinder || item.shape == MeshShape::Box) && item.holed < 0;
    rounds_.push_back({i, solid});
  }
  for (bool more = true; more;) {
    more = false;
    for (RoundShape& ring : rounds_) {
      if (ring.closed) continue;
      const DrawItem& open = items_[ring.item];
      if (open.shape == MeshShape::Sides) {
        // Its top, under a closed box that reaches over it.
        for (const RoundShape& cover : rounds_) {
          const DrawItem& over = items_[cover.item];
          if (!cover.closed || over.shape != MeshShape::Box || over.low.y > open.high.y ||
              over.high.y < open.high.y) {
            continue;
          }
          std::array<Vec2, 4> top{};
          size_t k = 0;
          for (const Vec2 c : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)}) {
            const Vec4 world = open.model * Vec4(c.x, 0.5f, c.y, 1.0f);
            top[k++] = Vec2(world.x, world.z);
          }
          if (HoleWithin(top.data(), top.size(), over)) {
            ring.closed = true;
            break;
          }
        }
      } else {
        ring.closed = HolesCovered(open);
      }
      more = more || ring.closed;
    }
  }
  for (const RoundShape& round : rounds_) items_[round.item].closedTop = round.closed;
  const DrawItem* widest = nullptr;
  float widestArea = 0.0f;
  for (size_t i : opaque_) {
    const DrawItem& item = items_[i];
    if ((item.shape != MeshShape::Box && item.shape != MeshShape::Cylinder &&
         item.shape != MeshShape::Ring) ||
        !item.closedTop) {
      continue;
    }
    // Well above its top, so that the near plane never cuts away the top over the hole: a
    // view ray through the screen falls at most about 1.5 per unit of view depth.
    if (!(item.low.y < seaLevel && item.high.y > seaLevel) ||
        eye.y <= item.high.y + 4.0f * nearClip || !upright(item)) {
      continue;
    }
    const float area = (item.high.x - item.low.x) * (item.high.z - item.low.z);
    if (area > widestArea) {
      widest = &item;
      widestArea = area;
    }
  }
  frame_.seaHoleCorners = 0;
  frame_.seaHoleWidth = 0.0f;
  seaVertexCount_ = 0;
  if (widest == nullptr) return;
  constexpr float kShrink = 0.99f;
  size_t corners = 0;
  if (widest->shape == MeshShape::Box) {
    for (const Vec2 c : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)}) {
      seaHole_[corners++] = c * kShrink;
    }
  } else {
    // The corners of the mesh drawn (every coarse corner is one of the full mesh's).
    const int segments = SegmentsOf(widest->detail);
    for (int k = 0; k < segments; ++k) {
      const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) /
                          static_cast<float>(segments);
      seaHole_[corners++] = Vec2(std::cos(angle), std::sin(angle)) * (0.5f * kShrink);
    }
  }
  const Mat4& m = widest->model;
  for (size_t k = 0; k < corners; ++k) {
    const Vec3 p = Vec3(m * Vec4(seaHole_[k].x, 0.0f, seaHole_[k].y, 1.0f));
    seaHole_[k] = Vec2(p.x, p.z);
  }
  const float half = 0.5f * kSeaSize;
  const std::array<Vec2, 4> square = {Vec2(eye.x - half, eye.z - half), Vec2(eye.x + half, eye.z - half),
                                      Vec2(eye.x + half, eye.z + half), Vec2(eye.x - half, eye.z + half)};
  seaVertexCount_ = SeaAroundHole(square, seaHole_.data(), corners, seaLevel, seaVertices_.data());
  if (seaVertexCount_ == 0) return;
  frame_.seaHoleCorners = static_cast<int>(corners);
  float west = seaHole_[0].x;
  float east = west;
  for (size_t k = 1; k < corners; ++k) {
    west = std::min(west, seaHole_[k].x);
    east = std::max(east, seaHole_[k].x);
  }
  frame_.seaHoleWidth = east - west;
  glBindBuffer(GL_ARRAY_BUFFER, seaBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(seaVertexCount_ * sizeof(MeshVertex)),
               seaVertices_.data(), GL_STREAM_DRAW);
}

void Renderer::DrawInstances(size_t first, size_t count, int vertices) {
  glBindVertexArray(shapeArray_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshInstance));
  for (GLuint k = 0; k < 5; ++k) {
    const size_t offset = first * sizeof(MeshInstance) + k * sizeof(Vec4);
    glVertexAttribPointer(2 + k, k < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offset));
  }
  glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, static_cast<GLsizei>(count));
  ++frame_.drawCalls;
}

void Renderer::DrawBatched(const std::vector<size_t>& order, bool bySize) {
  // Runs of one size class in `order` go out as one call each (or all of it as one).
  for (size_t start = 0; start < order.size();) {
    const int sizeClass = SizeClass(items_[order[start]].vertexCount);
    size_t end = start;
    int vertices = 0;
    while (end < order.size() &&
           (!bySize || SizeClass(items_[order[end]].vertexCount) == sizeClass)) {
      vertices = std::max(vertices, items_[order[end]].vertexCount);
      ++end;
    }
    DrawInstances(items_[order[start]].instance, end - start, vertices);
    start = end;
  }
}

Renderer::ShapeMesh Renderer::AddToShapeTexture(const MeshData& data, bool ring) {
  // Every ring is drawn from one made with its hole half way out: the hole's vertices are
  // stored on the rim, marked, and each instance draws them in to its own inner radius.
  constexpr float kStoredHole = 0.5f;
  const ShapeMesh mesh{static_cast<int>(texels_.size() / 2), static_cast<int>(data.vertices.size())};
  for (const MeshVertex& v : data.vertices) {
    const float out = glm::length(Vec2(v.position.x, v.position.z));
    if (ring && out < 0.5f * (1.0f + kStoredHole) * 0.5f) {
      texels_.emplace_back(v.position.x / kStoredHole, v.position.y, v.position.z / kStoredHole,
                           0.0f);
    } else {
      texels_.emplace_back(v.position, 1.0f);
    }
    texels_.emplace_back(v.normal, 0.0f);
  }
  return mesh;
}

namespace {

// Uploads the whole of `texels` (whole rows of the shape texture) into `texture`.
void UploadShapeTexture(GLuint texture, std::vector<Vec4>& texels) {
  const size_t rows = (texels.size() + kShapeTextureWidth - 1) / kShapeTextureWidth;
  texels.resize(rows * kShapeTextureWidth, Vec4(0.0f));
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kShapeTextureWidth, static_cast<GLsizei>(rows), 0,
               GL_RGBA, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

int Renderer::HoledMeshFor(MeshRenderer& renderer, const MeshChoice& choice) {
  for (size_t k = 0; k < holed_.size(); ++k) {
    const HoledMesh& known = holed_[k];
    if (known.shape == choice.shape && known.innerRadius == choice.innerRadius &&
        known.holes == renderer.holes) {
      return known.good.empty() ? -1 : static_cast<int>(k);
    }
  }
  // First seen: kept once, for every shape with the same holes.
  HoledMesh made{choice.shape, choice.innerRadius, renderer.holes, renderer.holes, 0, {}};
  const std::string warning = KeepGoodHoles(made.good);
  if (!warning.empty() && !renderer.warnedHoles) {
    renderer.warnedHoles = true;
    Log::Warning("MeshRenderer on " + renderer.Object().Path() + ": " + warning);
  }
  const bool takesHoles = choice.shape == MeshShape::Box || choice.shape == MeshShape::Cylinder ||
                          choice.shape == MeshShape::Ring;
  if (!takesHoles && !renderer.warnedHoles) {
    renderer.warnedHoles = true;
    Log::Warning("MeshRenderer on " + renderer.Object().Path() +
                 ": only a box's, cylinder's or ring's top takes holes; drawn whole");
  }
  if (!takesHoles) made.good.clear();
  for (size_t k = 0; k < made.good.size(); ++k) {
    if (!made.good[k].cover.empty()) made.named |= 1u << k;
  }
  holed_.push_back(std::move(made));
  return holed_.back().good.empty() ? -1 : static_cast<int>(holed_.size() - 1);
}

int Renderer::HoledVariantFor(MeshRenderer& renderer, int entry, int& variant) {
  HoledMesh& holed = holed_[static_cast<size_t>(entry)];
  // A named hole is cut only while its cover is drawn: where the cover is hidden (a pond
  // emptied, a meadow not yet unlocked) the ground under it shows, never the sea.
  // A cover's path is from the nearest of the top's parents that holds it: the island's root,
  // wherever the island itself is placed.
  if (renderer.coversFor != entry) {
    renderer.coversFor = entry;
    renderer.covers.assign(holed.good.size(), nullptr);
    for (size_t k = 0; k < holed.good.size(); ++k) {
      if ((holed.named & (1u << k)) == 0) continue;
      const std::string& path = holed.good[k].cover;
      for (const SceneObject* at = renderer.Object().Parent(); at != nullptr; at = at->Parent()) {
        if (const Transform* found = at->GetTransform().Find(path)) {
          renderer.covers[k] = found->Object().GetComponent<MeshRenderer>();
          break;
        }
      }
      if (!renderer.covers[k]) {
        Log::Warning("MeshRenderer on " + renderer.Object().Path() + ": hole's cover \"" + path +
                     "\" is no drawn object; that hole is never cut");
      }
    }
  }
  uint32_t cut = 0;
  for (size_t k = 0; k < holed.good.size(); ++k) {
    // A cover destroyed since reads as empty: not drawn, so its hole is not cut.
    const MeshRenderer* drawn = renderer.covers[k].Get();
    if (drawn != nullptr && drawn->IsActiveAndEnabled()) cut |= 1u << k;
  }
  const auto find = [&](uint32_t set) {
    for (size_t v = 0; v < holed.variants.size(); ++v) {
      if (holed.variants[v].cut == set) return static_cast<int>(v);
    }
    return -1;
  };
  int found = find(cut);
  // Past a few sets, the holes without a cover alone: always safe to cut.
  if (found < 0 && holed.variants.size() >= kMaxHoledVariants) {
    cut = 0;
    found = find(cut);
  }
  if (found < 0) {
    HoledVariant made{cut, {}, {}};
    std::vector<MeshHole> holes;
    for (size_t k = 0; k < holed.good.size(); ++k) {
      if ((holed.named & (1u << k)) == 0 || (cut & (1u << k)) != 0) holes.push_back(holed.good[k]);
    }
    if (!holes.empty()) {
      made.mesh = AddToShapeTexture(GenerateHoled(holed.shape, holed.innerRadius, holes), false);
      UploadShapeTexture(shapeTexture_, texels_);
      if (holed.shape == MeshShape::Ring && holed.innerRadius > 0.0f) {
        std::vector<Vec2> inner;
        for (int k = 0; k < kRoundSegments; ++k) {
          const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) /
                              static_cast<float>(kRoundSegments);
          inner.push_back(0.5f * holed.innerRadius * Vec2(std::cos(angle), std::sin(angle)));
        }
        made.outlines.push_back(std::move(inner));
      }
      for (const MeshHole& hole : holes) made.outlines.push_back(HoleOutline(hole));
    }
    holed.variants.push_back(std::move(made));
    found = static_cast<int>(holed.variants.size() - 1);
  }
  variant = found;
  return holed.variants[static_cast<size_t>(found)].outlines.empty() ? -1 : entry;
}

void Renderer::MakeShapeTexture() {
  // Both details of every shape, one after the other; an instance names its own.
  texels_.clear();
  holed_.clear();
  for (size_t slot = 0; slot < shapeMeshes_.size(); ++slot) {
    const auto shape = static_cast<MeshShape>(slot / 2);
    const bool coarse = slot % 2 == 1;
    const int segments = coarse ? kCoarseRoundSegments : kRoundSegments;
    const bool ring = shape == MeshShape::Ring;
    const MeshData data = ring ? GenerateRing(0.5f, segments) : GenerateMesh(shape, segments);
    shapeMeshes_[slot] = AddToShapeTexture(data, ring);
  }
  glGenTextures(1, &shapeTexture_);
  UploadShapeTexture(shapeTexture_, texels_);
  // Only the instances' attributes: the vertices come from the texture.
  glGenVertexArrays(1, &shapeArray_);
  glBindVertexArray(shapeArray_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint k = 0; k < 5; ++k) {
    glEnableVertexAttribArray(2 + k);
    glVertexAttribDivisor(2 + k, 1);
  }
  glBindVertexArray(0);
}

void Renderer::CullHiddenInside(const Vec3& eye) {
  // Siblings only: a jar's contents inside its glass, a post inside its base. Sorted by
  // parent, each group is a run.
  std::sort(opaque_.begin(), opaque_.end(),
            [&](size_t a, size_t b) { return std::less<>()(items_[a].parent, items_[b].parent); });
  for (size_t start = 0; start < opaque_.size();) {
    size_t end = start + 1;
    while (end < opaque_.size() && items_[opaque_[end]].parent == items_[opaque_[start]].parent) {
      ++end;
    }
    for (size_t o = start; end - start > 1 && o < end; ++o) {
      const DrawItem& outer = items_[opaque_[o]];
      // A top with holes is open where they are.
      if ((outer.shape != MeshShape::Box && outer.shape != MeshShape::Cylinder) ||
          outer.holed >= 0) {
        continue;
      }
      bool inverted = false;
      Mat4 toOuter{1.0f};
      for (size_t i = start; i < end; ++i) {
        DrawItem& inner = items_[opaque_[i]];
        if (i == o || inner.hidden || !Contains(outer.low, outer.high, inner.low, inner.high)) {
          continue;
        }
        if (!inverted) {
          toOuter = glm::inverse(outer.model);
          inverted = true;
          // From inside a closed shape its faces are culled and what it holds shows.
          const Vec3 seen = Vec3(toOuter * Vec4(eye, 1.0f));
          if (glm::all(glm::lessThanEqual(glm::abs(seen), Vec3(0.5f)))) break;
        }
        inner.hidden = WhollyInside(inner.shape, toOuter * inner.model, outer.shape);
      }
    }
    start = end;
  }
  std::erase_if(opaque_, [&](size_t i) { return items_[i].hidden; });
}

void Renderer::DrawScene(World& world, const Camera& camera, const Mat4& viewProjection,
                         float scenePixelHeight) {
  const Environment& env = environment_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind counter-clockwise around their outward normal; seen through a left-handed
  // view that is clockwise on the screen.
  glFrontFace(GL_CW);

  const Vec3 eye = camera.GetTransform().Position();
  for (ShaderProgram* program : {&seaProgram_, &sceneProgram_}) {
    program->Use();
    glUniformMatrix4fv(program->Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3fv(program->Uniform("uTowardsSun"), 1, glm::value_ptr(env.towardsSun));
    glUniform3fv(program->Uniform("uSunColor"), 1, glm::value_ptr(env.sunColor));
    glUniform3fv(program->Uniform("uAmbientSky"), 1, glm::value_ptr(env.ambientSky));
    glUniform3fv(program->Uniform("uAmbientGround"), 1, glm::value_ptr(env.ambientGround));
    glUniform3fv(program->Uniform("uCameraPosition"), 1, glm::value_ptr(eye));
    glUniform3fv(program->Uniform("uFogColor"), 1, glm::value_ptr(env.skyHorizon));
    glUniform2f(program->Uniform("uFogRange"), env.fogStart, env.fogEnd);
  }

  // Every live shape's pose is worked out once; the shadows below use it too.
  items_.clear();
  opaque_.clear();
  seeThrough_.clear();
  const std::array<Vec4, 6> frustum = FrustumPlanes(viewProjection);
  const float pixelsPerUnitAtOne =
      scenePixelHeight / (2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
  for (MeshRenderer* r : world.FindComponents<MeshRenderer>()) {
    if (!r->IsActiveAndEnabled()) continue;
    DrawItem item;
    item.renderer = r;
    item.model = r->GetTransform().LocalToWorld();
    const MeshChoice choice = ShapeOf(*r);
    item.shape = choice.shape;
    item.innerRadius = choice.innerRadius;
    // A zero scale (a popped-in prop at its first frame) has nothing to show.
    item.drawn = std::abs(glm::determinant(glm::mat3(item.model))) >= 1e-12f;
    Bounds(item.model, item.low, item.high);
    item.order = DrawOrderOf(item.low, item.high, eye);
    item.distance = item.order.distance;
    const float radius = 0.5f * glm::distance(item.low, item.high);
    if (item.distance > radius &&
        2.0f * radius * pixelsPerUnitAtOne / item.distance < kCoarseBelowPixels) {
      item.detail = MeshDetail::Coarse;
    }
    if (const SceneObject* parent = r->Object().Parent()) item.parent = parent;
    const ShapeMesh& mesh =
        shapeMeshes_[static_cast<size_t>(item.shape) * 2 + (item.detail == MeshDetail::Coarse)];
    item.firstVertex = mesh.first;
    item.vertexCount = mesh.count;
    // A coarse shape is a few pixels across: it keeps its whole top.
    if (!r->holes.empty() && item.detail == MeshDetail::Full) {
      item.holed = HoledMeshFor(*r, choice);
      if (item.holed >= 0) item.holed = HoledVariantFor(*r, item.holed, item.variant);
      if (item.holed >= 0) {
        const HoledVariant& cut =
            holed_[static_cast<size_t>(item.holed)].variants[static_cast<size_t>(item.variant)];
        item.firstVertex = cut.mesh.first;
        item.vertexCount = cut.mesh.count;
      }
    }
    items_.push_back(item);
    // What lies wholly outside the view is not sent: a software renderer pays for every draw.
    if (!item.drawn || !BoxInView(frustum, item.low, item.high)) continue;
    (r->color.a < 1.0f ? seeThrough_ : opaque_).push_back(items_.size() - 1);
  }
  CullHiddenInside(eye);

  // By the size of the mesh (one call each), then what stands near to far and the island's
  // tops from the highest down (see DrawOrder.h), then the sea under everything: hidden pixels
  // fail the depth test before they are shaded and written.
  std::sort(opaque_.begin(), opaque_.end(), [&](size_t a, size_t b) {
    const DrawItem& x = items_[a];
    const DrawItem& y = items_[b];
    const int xClass = SizeClass(x.vertexCount);
    const int yClass = SizeClass(y.vertexCount);
    if (xClass != yClass) return xClass < yClass;
    return DrawnBefore(x.order, y.order);
  });
  // Far to near, so that nearer glass blends over farther.
  std::sort(seeThrough_.begin(), seeThrough_.end(),
            [&](size_t a, size_t b) { return items_[a].distance > items_[b].distance; });
  instances_.clear();
  for (const std::vector<size_t>* list : {&opaque_, &seeThrough_}) {
    for (size_t i : *list) {
      items_[i].instance = instances_.size();
      // The top three rows of the model matrix and the colour.
      const Mat4 rows = glm::transpose(items_[i].model);
      const Color& c = items_[i].renderer->color;
      instances_.push_back(MeshInstance{{rows[0], rows[1], rows[2]},
                                        Vec4(c.r, c.g, c.b, c.a),
                                        Vec3(static_cast<float>(items_[i].firstVertex),
                                             static_cast<float>(items_[i].vertexCount),
                                             items_[i].innerRadius)});
    }
  }
  if (!instances_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance)),
                 instances_.data(), GL_STREAM_DRAW);
  }

  sceneProgram_.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shapeTexture_);
  DrawBatched(opaque_, /*bySize=*/true);
  const Mat4 sea = glm::scale(glm::translate(Mat4(1.0f), Vec3(eye.x, env.seaLevel, eye.z)),
                              Vec3(kSeaSize, 1.0f, kSeaSize));
  CutSeaUnderIsland(eye, camera.nearClip);
  seaProgram_.Use();
  glUniform1f(seaProgram_.Uniform("uSwell"), kSeaSwell);
  glUniform1f(seaProgram_.Uniform("uTime"),
              static_cast<float>(std::fmod(world.Time(), kSwellPeriod)));
  DrawSea(sea, env.sea);
  // After everything opaque: the sky's pixels are only those nothing else took.
  skyInverse_ = glm::inverse(viewProjection);
  DrawSky();

  DrawShadows(frustum, viewProjection);

  if (!seeThrough_.empty()) {
    sceneProgram_.Use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shapeTexture_);
    // Far to near whatever their sizes, so that glass blends over the glass behind it.
    DrawBatched(seeThrough_, /*bySize=*/false);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
}

void Renderer::DrawShadows(const std::array<Vec4, 6>& frustum, const Mat4& viewProjection) {
  // The surfaces a shadow can fall on, found once a frame rather than once per caster.
  surfaces_.clear();
  casters_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    const DrawItem& item = items_[i];
    if (item.renderer->castShadow) {
      casters_.push_back(i);
      continue;
    }
    const MeshShape shape = item.shape;
    if (shape != MeshShape::Box && shape != MeshShape::Cylinder && shape != MeshShape::Plane &&
        shape != MeshShape::Ring)
      continue;
    Vec3 low = item.low;
    Vec3 high = item.high;
    if (shape == MeshShape::Plane) high.y = (low.y + high.y) * 0.5f;
    if (high.x - low.x < kMinSurfaceWidth || high.z - low.z < kMinSurfaceWidth) continue;
    surfaces_.push_back({low, high});
  }
  patches_.clear();
  for (size_t index : casters_) {
    const Mat4& model = items_[index].model;
    const Vec3 at{model[3]};
    float ground = environment_.seaLevel;
    for (const Surface& surface : surfaces_) {
      const Vec3& low = surface.low;
      const Vec3& high = surface.high;
      if (at.x < low.x || at.x > high.x || at.z < low.z || at.z > high.z) continue;
      if (high.y > at.y + 0.25f) continue;
      ground = std::max(ground, high.y);
    }
    // The shadow follows the caster's footprint and its turn about the vertical: a disc
    // under the player, a long rounded patch under a counter.
    Vec3 across{model[0]};
    across.y = 0.0f;
    across = glm::length(across) > 1e-4f ? glm::normalize(across) : kRight;
    const Vec3 along{-across.z, 0.0f, across.x};
    const Vec3 scale{glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                     glm::length(Vec3(model[2]))};
    ShadowPatch patch;
    patch.centre = Vec3(at.x, ground + kShadowLift, at.z);
    patch.across = across;
    patch.along = along;
    patch.half = glm::max(Vec2(scale.x, scale.z) * kShadowSpread, Vec2(kMinShadowRadius));
    const float fade = 1.0f - std::clamp((at.y - ground) / kShadowFadeHeight, 0.0f, 0.8f);
    patch.alpha = kShadowAlpha * fade;
    // Off the screen, nothing to blend.
    const Vec3 reach = glm::abs(across) * patch.half.x + glm::abs(along) * patch.half.y;
    if (!BoxInView(frustum, patch.centre - reach, patch.centre + reach)) continue;
    patches_.push_back(patch);
  }
  // The largest first: a patch that lies within one already laid on the same ground (a jar
  // stacked on jars, a jar on the player's back) only darkens it to its own depth, so one
  // blended patch stands for a whole stack.
  std::stable_sort(patches_.begin(), patches_.end(),
                   [](const ShadowPatch& a, const ShadowPatch& b) {
                     return a.half.x * a.half.y > b.half.x * b.half.y;
                   });
  size_t kept = 0;
  for (size_t p = 0; p < patches_.size(); ++p) {
    const ShadowPatch patch = patches_[p];
    bool merged = false;
    for (size_t k = 0; k < kept && !merged; ++k) {
      ShadowPatch& into = patches_[k];
      if (std::abs(into.centre.y - patch.centre.y) > 0.05f) continue;
      // `patch` is its core rectangle grown by its corner radius: inside when the core's
      // corners lie that far inside `into`'s rounded rectangle.
      const float radius = std::min(into.half.x, into.half.y);
      const float ownRadius = std::min(patch.half.x, patch.half.y);
      const Vec2 core = patch.half - Vec2(ownRadius);
      bool inside = true;
      for (const Vec2 sign : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
        const Vec3 corner =
            patch.centre + patch.across * (sign.x * core.x) + patch.along * (sign.y * core.y);
        const Vec2 local{glm::dot(corner - into.centre, into.across),
                         glm::dot(corner - into.centre, into.along)};
        // The rounded rectangle's own distance: negative inside.
        const Vec2 q = glm::abs(local) - into.half + Vec2(radius);
        const float d =
            glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
        if (d > 1e-4f - ownRadius) {
          inside = false;
          break;
        }
      }
      if (inside) {
        into.alpha = std::max(into.alpha, patch.alpha);
        merged = true;
      }
    }
    if (!merged) patches_[kept++] = patch;
  }
  patches_.resize(kept);
  if (patches_.empty()) return;
  quads_.Begin(viewProjection);
  shadowsPending_ = true;
  for (const ShadowPatch& patch : patches_) {
    const float radius = std::min(patch.half.x, patch.half.y);
    quads_.AddRect(patch.centre, patch.across, patch.along, patch.half,
                   Color{0.05f, 0.1f, 0.15f, patch.alpha}, radius, radius * 0.8f);
  }
  // Left for the batch of labels and UI when nothing comes between.
  if (!frame_.sceneOffscreen && seeThrough_.empty()) return;
  shadowsPending_ = false;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  quads_.Flush();
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

void Renderer::DrawOverlay(Vec2 screen) {
  if (overlayText_.empty()) return;
  const Mat4 pixels = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  quads_.Place(pixels, /*onTop=*/true);
  quads_.AddRect(Vec3(screen * 0.5f, 0.0f), kRight, kUp, screen * 0.5f,
                 Color{0.0f, 0.05f, 0.1f, 0.45f});
  const float height = std::max(24.0f, screen.y * 0.05f);
  const Vec2 size = font_.Measure(overlayText_, height);
  const Vec2 centre = screen * 0.5f;
  quads_.AddRect(Vec3(centre, 0.0f), kRight, kUp, size * 0.5f + Vec2(height * 0.8f, height * 0.5f),
                 Color{1.0f, 1.0f, 1.0f, 0.92f}, height * 0.6f);
  const Vec3 origin{centre.x - size.x * 0.5f,
                    centre.y - font_.Ascent(height) * 0.5f + font_.Descent(height) * 0.3f, 0.0f};
  quads_.AddGlyphs(font_.Layout(overlayText_, height), origin, kRight, kUp, 1.0f,
                   Color{0.12f, 0.22f, 0.35f, 1.0f});
}

}  // namespace pc
