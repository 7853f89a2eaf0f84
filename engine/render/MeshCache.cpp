/*
 * Keeps one vertex array and buffer per shape and detail: Get picks the slot, fills it from
 * GenerateMesh while it is still empty, and the destructor deletes what was filled.
 */
#include "engine/render/MeshCache.h"

#include <cstdint>

namespace pc {

// The pointer calls record whichever buffer is bound to GL_ARRAY_BUFFER, so the vertex array and
// the buffer must both be bound first.
void SetMeshVertexLayout() {
  constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
}

MeshCache::~MeshCache() {
  for (GpuMesh& mesh : meshes_) {
    if (mesh.buffer != 0) glDeleteBuffers(1, &mesh.buffer);
    if (mesh.vertexArray != 0) glDeleteVertexArrays(1, &mesh.vertexArray);
  }
}

const GpuMesh& MeshCache::Get(MeshShape shape, MeshDetail detail) {
  const bool coarse = detail == MeshDetail::Coarse;
  // Two slots per shape, full then coarse: a coarse Ring (7) lands in slot 15, the last of 16.
  GpuMesh& mesh = meshes_[static_cast<size_t>(shape) * 2 + (coarse ? 1 : 0)];
  if (mesh.vertexArray != 0) return mesh;
  const MeshData data = GenerateMesh(shape, coarse ? kCoarseRoundSegments : kRoundSegments);
  glGenVertexArrays(1, &mesh.vertexArray);
  glGenBuffers(1, &mesh.buffer);
  glBindVertexArray(mesh.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  SetMeshVertexLayout();
  glBindVertexArray(0);
  mesh.vertexCount = static_cast<GLsizei>(data.vertices.size());
  return mesh;
}

}  // namespace pc
