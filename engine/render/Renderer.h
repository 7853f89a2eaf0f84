#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshCache.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderScale.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/ShaderProgram.h"

namespace pc {

class Camera;
class MeshRenderer;
class SceneObject;

// The look of the world around the islands: sun, sky, sea and haze.
struct Environment {
  Vec3 towardsSun = glm::normalize(Vec3(-0.35f, 0.9f, -0.45f));
  Vec3 sunColor{0.62f, 0.58f, 0.52f};
  Vec3 ambientSky{0.52f, 0.58f, 0.66f};
  Vec3 ambientGround{0.42f, 0.38f, 0.34f};
  Vec3 skyTop{0.30f, 0.60f, 0.92f};
  Vec3 skyHorizon{0.80f, 0.91f, 0.98f};
  Color sea{0.13f, 0.58f, 0.78f, 1.0f};
  float seaLevel = -0.6f;
  // Haze starts this far from the camera and hides everything at the far distance.
  float fogStart = 70.0f;
  float fogEnd = 380.0f;
};

// Draws the world from the main camera: sky, sea, every active and enabled MeshRenderer, blob
// shadows, 3D labels, then the UI. Installed by the windowed runner only; needs a current
// OpenGL ES 3 context from Init on.
class Renderer : public EngineSystem {
 public:
  Renderer();
  ~Renderer() override;

  // Compiles the shaders and bakes the font. A missing font only warns (texts are not drawn);
  // a shader that does not build is fatal (false, with the reason in `error`).
  bool Init(std::string& error, const std::filesystem::path& fontFile = kDefaultFontPath);

  void OnDraw(World& world) override { Draw(world); }
  // Draws one frame into the current framebuffer, sized from Screen::Of(world).
  void Draw(World& world);

  // A line of text over a dimmed picture (the pause screen); empty for none.
  void SetOverlayText(std::string text) { overlayText_ = std::move(text); }
  Environment& GetEnvironment() { return environment_; }

  // The 3D scene is drawn at a share of the window's resolution and scaled up to it, the UI
  // and the labels always at the window's own. Fixed here, or (by default) picked from the
  // frame times handed to AddFrameTime.
  void SetRenderScale(float scale) { scale_.Fix(scale); }
  void AdaptRenderScale() { scale_.Adapt(); }
  float RenderScale() const { return scale_.Scale(); }
  // The wall time of the last frame, whose picture was drawn at RenderScale().
  void AddFrameTime(double seconds) { scale_.AddFrame(seconds); }
  // What a frame may take (the display's period): the scale keeps the frames within it.
  void SetFrameBudget(double seconds) { scale_.SetBudget(seconds); }
  double FrameBudget() const { return scale_.Budget(); }
  // The window has a depth buffer (read at Init): without one the scene is always drawn
  // offscreen, at every scale.
  bool WindowHasDepth() const { return windowDepth_; }

  // What the last frame asked of the GPU, for tests and benchmarks.
  struct FrameReport {
    int drawCalls = 0;
    bool sceneOffscreen = false;  // drawn into the scene target and copied up
    bool clearedColor = false;    // false: sky, sea and island covered every pixel
    int skyCorners = 0;           // of the polygon the sky filled; 0: no sky in view
    int seaHoleCorners = 0;       // of the island's ground cut out of the sea; 0: none
    float seaHoleWidth = 0.0f;    // the cut's extent along x, world units
  };
  const FrameReport& LastFrame() const { return frame_; }

 private:
  // One live shape of the frame.
  struct DrawItem {
    MeshRenderer* renderer = nullptr;
    const SceneObject* parent = nullptr;
    Mat4 model{1.0f};
    Vec3 low{0.0f};  // world bounds
    Vec3 high{0.0f};
    float distance = 0.0f;  // from the eye to the middle of the bounds
    DrawOrderKey order;     // where it goes among the opaque shapes
    MeshShape shape = MeshShape::Box;
    MeshDetail detail = MeshDetail::Full;
    float innerRadius = 0.0f;  // a ring's hole (see Mesh.h); 0 for other shapes
    bool drawn = true;         // false for a zero scale
    bool hidden = false;       // wholly inside a closed opaque sibling
    size_t instance = 0;       // its place in the instance buffer
    int firstVertex = 0;       // of its mesh in the shape texture
    int vertexCount = 0;
    int holed = -1;          // its entry in holed_, for a top with holes
    int variant = 0;         // which of that entry's meshes, for the holes cut this frame
    bool closedTop = false;  // nothing under its top shows from above (see CutSeaUnderIsland)
  };
  // What one instance of a shape brings: the top three rows of its model matrix, its colour.
  struct MeshInstance {
    Vec4 rows[3];
    Vec4 color;
    Vec3 mesh;  // first vertex, vertex count, a ring's inner radius
  };
  // Where a shape at one detail lies in the shape texture, in vertices.
  struct ShapeMesh {
    int first = 0;
    int count = 0;
  };
  struct Surface {
    Vec3 low;
    Vec3 high;
  };
  // A blob shadow on the ground: a rounded rectangle about `centre`.
  struct ShadowPatch {
    Vec3 centre{0.0f};
    Vec3 across{kRight};
    Vec3 along{kForward};
    Vec2 half{0.0f};
    float alpha = 0.0f;
  };
  // Where the sea's program takes its pose and colour.
  struct DrawSlots {
    GLint model = -1;
    GLint normalMatrix = -1;
    GLint color = -1;
  };

  void DrawSky();
  void DrawScene(World& world, const Camera& camera, const Mat4& viewProjection,
                 float scenePixelHeight);
  void CullHiddenInside(const Vec3& eye);
  // `order` in as few calls as its meshes' sizes allow, or in one when not `bySize`.
  void DrawBatched(const std::vector<size_t>& order, bool bySize);
  void DrawInstances(size_t first, size_t count, int vertices);
  void MakeShapeTexture();
  // Lays a mesh's vertices into the shape texture's copy in texels_; where it starts.
  ShapeMesh AddToShapeTexture(const MeshData& data, bool ring);
  // The entry in holed_ of a shape with holes, or -1 when it has none that are good.
  int HoledMeshFor(MeshRenderer& renderer, const MeshChoice& choice);
  // The mesh of `entry` with its always-cut holes and those named ones whose cover (a path
  // from the nearest of the top's parents that holds it) is drawn now, made and added to the shape
  // texture the first time that set is seen; -1 when that leaves no hole. Sets `variant`.
  int HoledVariantFor(MeshRenderer& renderer, int entry, int& variant);
  void CutSeaUnderIsland(const Vec3& eye, float nearClip);
  void DrawSea(const Mat4& model, const Color& color);
  void DrawShadows(const std::array<Vec4, 6>& frustum, const Mat4& viewProjection);
  void DrawOverlay(Vec2 screen);

  Environment environment_;
  FontAtlas font_;
  MeshCache meshes_;
  QuadBatch quads_;
  ShaderProgram sceneProgram_;  // the island's shapes, instanced, lit per vertex
  ShaderProgram seaProgram_;    // the sea, swelling and hazed per pixel
  DrawSlots seaSlots_;
  ShaderProgram skyProgram_;
  GLuint emptyVertexArray_ = 0;
  GLuint instanceBuffer_ = 0;
  GLuint shapeTexture_ = 0;
  GLuint shapeArray_ = 0;
  GLuint seaArray_ = 0;
  GLuint seaBuffer_ = 0;
  // The sea around the hole the island's ground leaves in it, laid out each frame.
  std::array<Vec2, kRoundSegments> seaHole_{};
  std::array<MeshVertex, (kRoundSegments + 4) * 3> seaVertices_{};
  size_t seaVertexCount_ = 0;
  // Both details of every shape, by shape * 2 + (coarse ? 1 : 0).
  std::array<ShapeMesh, (static_cast<size_t>(MeshShape::Ring) + 1) * 2> shapeMeshes_{};
  SceneTarget target_;
  // Kept from frame to frame so that a running game draws without allocating.
  std::vector<DrawItem> items_;
  std::vector<size_t> opaque_;
  // An upright cylinder or ring of the frame, as the sea's hole sees it from above.
  struct RoundShape {
    size_t item = 0;
    bool closed = false;  // nothing under its top shows from above
  };
  // Whether every corner (world x, z) lies within `cover`'s outline, seen from above.
  static bool HoleWithin(const Vec2* corners, size_t count, const DrawItem& cover);
  // Whether every hole in the top of `open` (a ring's own, a holed top's) lies under a closed
  // cover in rounds_.
  bool HolesCovered(const DrawItem& open) const;
  std::vector<RoundShape> rounds_;
  // One set of a top's holes cut: its mesh and the holes' outlines (local x, z).
  struct HoledVariant {
    uint32_t cut = 0;  // bit k: good hole k with a cover, cut in this mesh
    ShapeMesh mesh;
    std::vector<std::vector<Vec2>> outlines;  // of the holes cut, and a ring's own
  };
  // A top with holes: what it was made from and the meshes made of it so far, one per set of
  // named holes whose covers were drawn (a few at most; past that the holes without a cover).
  struct HoledMesh {
    MeshShape shape = MeshShape::Box;
    float innerRadius = 0.0f;
    std::vector<MeshHole> holes;  // as content gave them
    std::vector<MeshHole> good;   // those it can take
    uint32_t named = 0;           // bit k: good hole k has a cover
    std::vector<HoledVariant> variants;
  };
  static constexpr size_t kMaxHoledVariants = 4;
  std::vector<HoledMesh> holed_;
  std::vector<Vec4> texels_;  // the shape texture's contents
  std::vector<size_t> seeThrough_;
  std::vector<MeshInstance> instances_;
  std::vector<Surface> surfaces_;
  std::vector<size_t> casters_;
  std::vector<ShadowPatch> patches_;
  RenderScaleControl scale_;
  std::string overlayText_;
  FrameReport frame_;
  bool shadowsPending_ = false;  // laid into quads_, not yet drawn
  std::array<Vec2, 5> skyCorners_{};
  Mat4 skyInverse_{1.0f};
  bool initialised_ = false;
  bool windowDepth_ = true;
};

}  // namespace pc
