#include "engine/render/RenderComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace pc {

// {"x", "z", "radius", "sides"} or {"x", "z", "halfX", "halfZ", "yaw"}, and a "cover" path
// where what covers it is not always there; whether the sizes are
// good is the renderer's to say (it warns and leaves a bad one out).
template <>
struct FieldTraits<MeshHole> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, MeshHole* out) {
    if (!j.is_object()) return ctx.Fail("expected a hole: {\"x\", \"z\", \"radius\"} or {\"x\", \"z\", \"halfX\", \"halfZ\"}");
    MeshHole hole;
    const auto number = [&](const char* key, float& value, bool needed) {
      const auto found = j.find(key);
      if (found == j.end()) return !needed || ctx.Fail(std::string("a hole needs \"") + key + "\"");
      if (!found->is_number()) return ctx.Fail(std::string("a hole's \"") + key + "\" must be a number");
      value = found->get<float>();
      return true;
    };
    const bool round = j.contains("radius");
    if (!number("x", hole.centre.x, true) || !number("z", hole.centre.y, true) ||
        !number("radius", hole.radius, round) || !number("halfX", hole.half.x, !round) ||
        !number("halfZ", hole.half.y, !round) || !number("yaw", hole.yaw, false)) {
      return false;
    }
    if (const auto sides = j.find("sides"); sides != j.end()) {
      if (!sides->is_number_integer()) return ctx.Fail("a hole's \"sides\" must be a whole number");
      hole.sides = sides->get<int>();
    }
    if (const auto cover = j.find("cover"); cover != j.end()) {
      if (!cover->is_string()) return ctx.Fail("a hole's \"cover\" must be an object's path");
      hole.cover = cover->get<std::string>();
    }
    if (out != nullptr) *out = hole;
    return true;
  }
};

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("innerRadius", &MeshRenderer::innerRadius)
      .Field("holes", &MeshRenderer::holes)
      .Field("color", &MeshRenderer::color)
      .Field("castShadow", &MeshRenderer::castShadow);
}

}  // namespace pc
