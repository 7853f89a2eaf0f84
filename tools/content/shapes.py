"""The building blocks every content template is made of: objects drawn with the renderer's
generated meshes (box, sphere, cylinder, cone, capsule, plane at unit size, so an object's
scale is its size), and plain groups of them."""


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
