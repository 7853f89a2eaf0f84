#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/input/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/UiDrawing.h"
#include "engine/scene/Camera.h"

namespace pc {
namespace {

// The look every lit surface shares: one sun, a sky/ground ambient, and haze towards the
// horizon. Both scene programs are built with it, so the sea and the island cannot drift apart.
const char* kLookGlsl = R"(
uniform vec4 uColor;
uniform vec3 uTowardsSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
vec3 Light(vec3 normal) {
  vec3 n = normalize(normal);
  float sun = max(dot(n, uTowardsSun), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  return uColor.rgb * (ambient + uSunColor * sun);
}
vec4 Haze(vec3 lit, vec3 world) {
  float fog = clamp((distance(world, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  return vec4(mix(lit, uFogColor, fog * fog), uColor.a);
}
)";

// The island's shapes, lit and hazed per vertex. Every face has one normal, so lighting per
// vertex is exact, and haze per vertex is close enough on anything island-sized; a pixel then
// only takes its colour. A software renderer spends most of a frame on pixels, so this keeps
// the frame short.
const char* kShapeVertexHead = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec4 vColor;
)";
const char* kShapeVertexMain = R"(
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vColor = Haze(Light(uNormalMatrix * aNormal), world.xyz);
  gl_Position = uViewProjection * world;
}
)";

const char* kShapeFragmentShader = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The sea, one huge plane: its slow crossing swells and its haze are worked out per pixel.
const char* kSeaVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
}
)";
const char* kSeaFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform float uSwell;
uniform float uTime;
out vec4 fragColor;
)";
const char* kSeaFragmentMain = R"(
void main() {
  vec3 lit = Light(vNormal);
  lit *= 1.0 + uSwell * sin(vWorld.x * 0.21 + uTime * 0.8) * sin(vWorld.z * 0.17 - uTime * 0.6);
  fragColor = Haze(lit, vWorld);
}
)";

// One triangle over the whole screen; the colour follows the height of the view ray.
const char* kSkyVertexShader = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = corner;
  gl_Position = vec4(corner, 0.999, 1.0);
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

MeshShape ShapeOf(MeshRenderer& renderer) {
  if (auto shape = MeshShapeFromName(renderer.mesh)) return *shape;
  if (!renderer.warnedUnknownMesh) {
    renderer.warnedUnknownMesh = true;
    Log::Warning("MeshRenderer on " + renderer.Object().Path() + ": unknown mesh \"" +
                 renderer.mesh + "\", drawing a box");
  }
  return MeshShape::Box;
}

// Whether any view ray rises above the horizon; looking down at the island, the sea and the
// haze (the clear colour) cover the whole picture and the sky pass is skipped.
bool SkyInView(const Camera& camera) {
  for (const Vec2 corner :
       {Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f)}) {
    if (camera.ViewportPointToRay(corner).direction.y > 0.0f) return true;
  }
  return false;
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

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (emptyVertexArray_ != 0) glDeleteVertexArrays(1, &emptyVertexArray_);
}

bool Renderer::Init(std::string& error, const std::filesystem::path& fontFile) {
  std::string fontError;
  if (!font_.Load(fontFile, fontError)) Log::Warning(fontError + "; texts are not drawn");
  const std::string shapeVertex = std::string(kShapeVertexHead) + kLookGlsl + kShapeVertexMain;
  const std::string seaFragment = std::string(kSeaFragmentHead) + kLookGlsl + kSeaFragmentMain;
  if (!sceneProgram_.Build("scene", shapeVertex.c_str(), kShapeFragmentShader, error)) return false;
  if (!seaProgram_.Build("sea", kSeaVertexShader, seaFragment.c_str(), error)) return false;
  // Looked up once: these change for every object drawn.
  sceneSlots_ = {sceneProgram_.Uniform("uModel"), sceneProgram_.Uniform("uNormalMatrix"),
                 sceneProgram_.Uniform("uColor")};
  seaSlots_ = {seaProgram_.Uniform("uModel"), seaProgram_.Uniform("uNormalMatrix"),
               seaProgram_.Uniform("uColor")};
  if (!skyProgram_.Build("sky", kSkyVertexShader, kSkyFragmentShader, error)) return false;
  if (!quads_.Init(font_, error)) return false;
  glGenVertexArrays(1, &emptyVertexArray_);
  initialised_ = true;
  return true;
}

void Renderer::Draw(World& world) {
  if (!initialised_) return;
  const Vec2 screen = Screen::Of(world).Size();
  glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  glClearColor(environment_.skyHorizon.r, environment_.skyHorizon.g, environment_.skyHorizon.b,
               1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Camera* camera = Camera::Main(world);
  if (camera != nullptr) {
    const Mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    if (SkyInView(*camera)) DrawSky(viewProjection);
    DrawScene(world, *camera, viewProjection);
    UiDrawContext labels{quads_, font_, screen, camera};
    DrawWorldLabels(world, labels);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  UiDrawContext ui{quads_, font_, screen, camera};
  DrawCanvases(world, ui);
  DrawOverlay(screen);
}

void Renderer::DrawSky(const Mat4& viewProjection) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  skyProgram_.Use();
  glUniformMatrix4fv(skyProgram_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(viewProjection)));
  glUniform3fv(skyProgram_.Uniform("uTop"), 1, glm::value_ptr(environment_.skyTop));
  glUniform3fv(skyProgram_.Uniform("uHorizon"), 1, glm::value_ptr(environment_.skyHorizon));
  glBindVertexArray(emptyVertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void Renderer::DrawMesh(const DrawSlots& slots, MeshShape shape, const Mat4& model,
                        const Color& color) {
  // A zero scale (a popped-in prop at its first frame) has nothing to show and no normal matrix.
  if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) return;
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  glUniformMatrix4fv(slots.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(slots.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4f(slots.color, color.r, color.g, color.b, color.a);
  const GpuMesh& mesh = meshes_.Get(shape);
  glBindVertexArray(mesh.vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, mesh.vertexCount);
}

void Renderer::DrawScene(World& world, const Camera& camera, const Mat4& viewProjection) {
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

  const std::vector<MeshRenderer*> renderers = world.FindComponents<MeshRenderer>();
  std::vector<std::pair<MeshRenderer*, Mat4>> opaque;
  std::vector<std::pair<MeshRenderer*, Mat4>> seeThrough;
  // What lies wholly outside the view is not sent: a software renderer pays for every draw.
  const std::array<Vec4, 6> frustum = FrustumPlanes(viewProjection);
  for (MeshRenderer* r : renderers) {
    if (!r->IsActiveAndEnabled()) continue;
    const Mat4 model = r->GetTransform().LocalToWorld();
    Vec3 low, high;
    Bounds(model, low, high);
    if (!BoxInView(frustum, low, high)) continue;
    (r->color.a < 1.0f ? seeThrough : opaque).emplace_back(r, model);
  }
  // Near to far, then the sea under everything: hidden pixels fail the depth test before they
  // are shaded, which is most of a software renderer's work.
  std::sort(opaque.begin(), opaque.end(), [&](const auto& a, const auto& b) {
    return glm::distance(Vec3(a.second[3]), eye) < glm::distance(Vec3(b.second[3]), eye);
  });
  for (const auto& [r, model] : opaque) DrawMesh(sceneSlots_, ShapeOf(*r), model, r->color);
  const Mat4 sea = glm::scale(glm::translate(Mat4(1.0f), Vec3(eye.x, env.seaLevel, eye.z)),
                              Vec3(kSeaSize, 1.0f, kSeaSize));
  seaProgram_.Use();
  glUniform1f(seaProgram_.Uniform("uSwell"), kSeaSwell);
  glUniform1f(seaProgram_.Uniform("uTime"),
              static_cast<float>(std::fmod(world.Time(), kSwellPeriod)));
  DrawMesh(seaSlots_, MeshShape::Plane, sea, env.sea);

  DrawShadows(renderers, viewProjection);

  if (!seeThrough.empty()) {
    // Far to near, so that nearer glass blends over farther.
    std::sort(seeThrough.begin(), seeThrough.end(), [&](const auto& a, const auto& b) {
      return glm::distance(Vec3(a.second[3]), eye) > glm::distance(Vec3(b.second[3]), eye);
    });
    sceneProgram_.Use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const auto& [r, model] : seeThrough) DrawMesh(sceneSlots_, ShapeOf(*r), model, r->color);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
}

void Renderer::DrawShadows(const std::vector<MeshRenderer*>& renderers,
                           const Mat4& viewProjection) {
  quads_.Begin(viewProjection);
  // The surfaces a shadow can fall on, found once a frame rather than once per caster.
  struct Surface {
    Vec3 low;
    Vec3 high;
  };
  std::vector<Surface> surfaces;
  for (MeshRenderer* surface : renderers) {
    if (surface->castShadow || !surface->IsActiveAndEnabled()) continue;
    const MeshShape shape = ShapeOf(*surface);
    if (shape != MeshShape::Box && shape != MeshShape::Cylinder && shape != MeshShape::Plane)
      continue;
    Vec3 low, high;
    Bounds(surface->GetTransform().LocalToWorld(), low, high);
    if (shape == MeshShape::Plane) high.y = (low.y + high.y) * 0.5f;
    if (high.x - low.x < kMinSurfaceWidth || high.z - low.z < kMinSurfaceWidth) continue;
    surfaces.push_back({low, high});
  }
  bool any = false;
  for (MeshRenderer* caster : renderers) {
    if (!caster->castShadow || !caster->IsActiveAndEnabled()) continue;
    const Vec3 at = caster->GetTransform().Position();
    float ground = environment_.seaLevel;
    for (const Surface& surface : surfaces) {
      const Vec3& low = surface.low;
      const Vec3& high = surface.high;
      if (at.x < low.x || at.x > high.x || at.z < low.z || at.z > high.z) continue;
      if (high.y > at.y + 0.25f) continue;
      ground = std::max(ground, high.y);
    }
    // The shadow follows the caster's footprint and its turn about the vertical: a disc
    // under the player, a long rounded patch under a counter.
    const Transform& t = caster->GetTransform();
    Vec3 across = t.Rotation() * kRight;
    across.y = 0.0f;
    across = glm::length(across) > 1e-4f ? glm::normalize(across) : kRight;
    const Vec3 along{-across.z, 0.0f, across.x};
    const Vec3 scale = glm::abs(t.LossyScale());
    const Vec2 half = glm::max(Vec2(scale.x, scale.z) * kShadowSpread, Vec2(kMinShadowRadius));
    const float radius = std::min(half.x, half.y);
    const float fade = 1.0f - std::clamp((at.y - ground) / kShadowFadeHeight, 0.0f, 0.8f);
    quads_.AddRect(Vec3(at.x, ground + kShadowLift, at.z), across, along, half,
                   Color{0.05f, 0.1f, 0.15f, kShadowAlpha * fade}, radius, radius * 0.8f);
    any = true;
  }
  if (!any) return;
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
  quads_.Begin(pixels);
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
  quads_.Flush();
}

}  // namespace pc
