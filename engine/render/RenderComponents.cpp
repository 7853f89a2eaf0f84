#include "engine/render/RenderComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace pc {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("innerRadius", &MeshRenderer::innerRadius)
      .Field("color", &MeshRenderer::color)
      .Field("castShadow", &MeshRenderer::castShadow);
}

}  // namespace pc
