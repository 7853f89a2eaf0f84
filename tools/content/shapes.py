"""The building blocks every content template is made of: objects drawn with the renderer's
generated meshes (box, sphere, cylinder, cone, capsule, plane, ring at unit size, so an object's
scale is its size), and plain groups of them."""

# How far a ring's hole reaches in under the disc above it, in world units: the disc's edge is
# a polygon at the same angles as the ring's, so any overlap closes it, and half a unit keeps the
# sea from showing at the seam from any angle the camera takes.
RING_OVERLAP = 0.5


def make_ring(component, outer_diameter, covered_diameter):
    """Turns a cylinder's MeshRenderer `component` into a ring whose hole lies under a concentric
    disc `covered_diameter` across (the disc above hides that part of its top), reaching
    RING_OVERLAP in under the disc's edge. A disc too small to leave a hole keeps the cylinder."""
    inner = (covered_diameter - 2 * RING_OVERLAP) / outer_diameter
    if inner <= 0:
        component["mesh"] = "cylinder"
        component.pop("innerRadius", None)
        return
    assert inner < 1, "the disc above covers the whole ring"
    component["mesh"] = "ring"
    component["innerRadius"] = round(inner, 4)


def mesh(kind, color, shadow=False):
    c = {"type": "MeshRenderer", "mesh": kind, "color": color}
    if shadow:
        c["castShadow"] = True
    return c


def part(name, pos, scale, kind, color, rot=None, children=None, shadow=False):
    t = {"position": pos, "scale": scale}
    if rot:
        t["rotation"] = rot
    node = {"name": name, "transform": t, "components": [mesh(kind, color, shadow)]}
    if children:
        node["children"] = children
    return node


def group(name, pos, children, rot=None, active=True, components=None, tag=None):
    t = {"position": pos}
    if rot:
        t["rotation"] = rot
    node = {"name": name, "transform": t, "children": children}
    if not active:
        node["active"] = False
    if components:
        node["components"] = components
    if tag:
        node["tag"] = tag
    return node
