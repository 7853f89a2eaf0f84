#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <deque>

#include "engine/render/Mesh.h"

namespace pc {

// A mesh uploaded to the GPU: a vertex array of positions (location 0) and normals (1).
struct GpuMesh {
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  GLsizei vertexCount = 0;
};

// How finely a shape is drawn: coarse ones are a few pixels across (see kCoarseRoundSegments).
enum class MeshDetail { Full, Coarse };

// Every primitive shape at both details, and every ring by its inner radius, generated and
// uploaded on first use and kept for the run (an island names a handful of rings).
class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // `innerRadius` is a ring's (see GenerateRing); other shapes ignore it.
  const GpuMesh& Get(MeshShape shape, MeshDetail detail = MeshDetail::Full,
                     float innerRadius = 0.0f);

 private:
  struct Ring {
    float innerRadius = 0.0f;
    MeshDetail detail = MeshDetail::Full;
    GpuMesh mesh;
  };
  static constexpr size_t kShapeCount = static_cast<size_t>(MeshShape::Ring) + 1;
  std::array<GpuMesh, kShapeCount * 2> meshes_{};
  std::deque<Ring> rings_;  // grows at its end only: what Get handed out stays put
};

}  // namespace pc
