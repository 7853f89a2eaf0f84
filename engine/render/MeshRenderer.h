#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

namespace pc {

// Draws one generated primitive with its object's transform (the scale is the shape's size,
// see Mesh.h) in a flat colour. Drawn while the component is enabled and its object active.
class MeshRenderer : public Component {
 public:
  // "box", "sphere", "cylinder", "cone", "capsule", "plane", "sides" or "ring"; anything else
  // draws a box and is warned about once.
  std::string mesh = "box";
  // A ring's hole, as a fraction of its outer radius (0 up to, not including, 1): the part of
  // its top that a smaller disc above covers. Outside that range the ring draws as the whole
  // cylinder, warned about once. Other shapes ignore it.
  float innerRadius = 0.0f;
  // Parts of a box's, cylinder's or ring's top that something standing on it always covers
  // (a meadow on the sand, a plateau on the ground), in its local units (see MeshHole): left
  // out of its mesh. A bad hole is warned about once and left out; other shapes ignore them.
  std::vector<MeshHole> holes;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // A soft round shadow on the ground below (the player, flying coins and props): cheaper and
  // easier to read on a phone than real shadows.
  bool castShadow = false;

  // Set by the renderer once it has warned about an unknown mesh name or a bad ring.
  bool warnedUnknownMesh = false;
  // Set by the renderer once it has warned about a bad hole.
  bool warnedHoles = false;
  // The cover of each of its good holes that names one, found by the renderer the first time
  // it draws this top with those holes (a hole whose cover is not there is warned about then,
  // and never cut); `coversFor` is the renderer's entry they were found for.
  std::vector<Ref<const MeshRenderer>> covers;
  int coversFor = -1;
};

}  // namespace pc
