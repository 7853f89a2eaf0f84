#pragma once

#include <GLES3/gl3.h>

#include <array>

#include "engine/render/Mesh.h"

namespace pc {

// A mesh uploaded to the GPU: a vertex array of positions (location 0) and normals (1).
struct GpuMesh {
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  GLsizei vertexCount = 0;
};

// Points locations 0 (positions) and 1 (normals) of the bound vertex array at the bound
// buffer's MeshVertex list.
void SetMeshVertexLayout();

// How finely a shape is drawn: coarse ones are a few pixels across (see kCoarseRoundSegments).
enum class MeshDetail { Full, Coarse };

// Every primitive shape at both details, generated and uploaded on first use and kept for the
// run.
class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  const GpuMesh& Get(MeshShape shape, MeshDetail detail = MeshDetail::Full);

 private:
  static constexpr size_t kShapeCount = static_cast<size_t>(MeshShape::Ring) + 1;
  std::array<GpuMesh, kShapeCount * 2> meshes_{};
};

}  // namespace pc
