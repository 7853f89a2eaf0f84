"""Writes the areas of the five islands into their level templates: the guided first island
("Level0"), the reed marsh ("Level1"), the butterfly meadow ("Level2"), the cliff terraces
("Level3") and lighthouse point ("Level4").

An island's hand-made look ("Ground", "Scenery", "WinEffect") stays; an island without a
template yet gets a plain one (a sand ground, an empty scenery, a hidden win effect). The
children this module owns (the plateaus, "Areas", "Walls", the theme's look, "Stage1".."Stage3")
are written anew on every run,
and scenery pieces that would stand inside an area, on the plateau or on a wharf are taken
away, so the script can run again on its own output.

Layout rules kept here:
- the character starts at the middle, (0, 0, 0), on every island;
- areas are trigger boxes a step larger than what they show and never overlap;
- every area shows its price or count on a 3D label above it;
- the follow camera sits 24 up and 19 behind the character, looking down 50 degrees, so a
  goal's "MoveCameraPos" is 18 up and 14 behind it: the same view from a little closer;
- the character's rotation is frozen, so its forward axis is world +z: a ladder leans on the
  south (-z) face of its plateau, and the climb-over carries the character north onto it.
"""

import json
import math
import pathlib

import output
from shapes import RING_OVERLAP, group, make_ring, part

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
LEVELS = ROOT / "Resources/Levels"

WHITE = [1, 1, 1, 1]
LOCK_RED = [0.9, 0.35, 0.3]
OPEN_GREEN = [0.35, 0.85, 0.4]
WOOD = [0.72, 0.5, 0.3]
DARK_WOOD = [0.55, 0.36, 0.2]
GOLD = [1.0, 0.8, 0.15]
ROCK = [0.62, 0.58, 0.52]
GRASS = [0.45, 0.78, 0.3]

LABEL_HEIGHT = 2.2
ARROW_HEIGHT = 4.0
# From a goal to where the showcase camera looks at it from.
SHOWCASE_OFFSET = [0, 18, -14]

# The children of a level template this module writes.
OWNED = ("Plateau", "Plateau1", "Plateau2", "Areas", "Walls", "Marsh", "Meadow", "Cliffs",
         "Point", "Stage1", "Stage2", "Stage3")

# What a shop pays for one item, on every island. The economy is scaled so that every price
# drains within 6 s of standing (a ladder or the net stand takes 50 coins a second, a boat about
# 280 coins in 6 s, a shop 10 catches a second), and a catch brings one item on the back: a coin
# an item keeps each island's boat a few minutes of catching away.
FISH_SELLS_FOR = 1
INSECT_SELLS_FOR = 1

# The boat pop-up of shops and upgrade areas: overshoots, then settles.
POP_CURVE = [[0, 0, 0, 3], [0.6, 1.15, 0, 0], [1, 1, 0, 0]]

# --- small pieces -------------------------------------------------------------------------


def label(name, pos, value, color=WHITE, size=2.4, icon=None):
    """A number over an area; `icon` ("fish", "insect", "coin") shows what it is paid in or
    counts, beside it."""
    c = {"type": "TextLabel3D", "text": value, "color": color, "fontSize": size}
    if icon:
        c["icon"] = icon
    return {"name": name, "transform": {"position": pos}, "components": [c]}


def trigger(size, center=(0, 1, 0)):
    return {"type": "BoxCollider", "isTrigger": True, "size": list(size), "center": list(center)}


def solid(size=(1, 1, 1), center=(0, 0, 0)):
    return {"type": "BoxCollider", "size": list(size), "center": list(center)}


def ring(name, color, diameter, active=True, pos=(0, 0.1, 0), children=None):
    node = {"name": name, "transform": {"position": list(pos)},
            "children": [part("Ring", [0, 0, 0], [diameter, 0.04, diameter], "cylinder", color)]
                        + (children or [])}
    if not active:
        node["active"] = False
    return node


def goal_marks(arrow=(0, ARROW_HEIGHT, 0), camera_shift=(0, 0, 0)):
    """Where the guide arrow parks on a goal, and where the showcase camera flies to see it."""
    cam = [SHOWCASE_OFFSET[i] + camera_shift[i] for i in range(3)]
    # The arrow points along its +z: parked here it points down at the goal, turned square to
    # the follow camera's view so it shows at its full length.
    return [{"name": "ArrowPos", "transform": {"position": list(arrow), "rotation": [140, 0, 0]}},
            {"name": "MoveCameraPos", "transform": {"position": cam}}]


def palm(name, pos, yaw=0, height=1.0):
    trunk = [
        part("Trunk1", [0.0, 0.7 * height, 0], [0.5, 1.4 * height, 0.5], "cylinder",
             [0.58, 0.4, 0.24]),
        part("Trunk2", [0.31, 2.05 * height, 0], [0.44, 1.4 * height, 0.44], "cylinder",
             [0.5, 0.34, 0.2], rot=[0, 0, -6]),
        part("Trunk3", [0.63, 3.4 * height, 0], [0.38, 1.4 * height, 0.38], "cylinder",
             [0.58, 0.4, 0.24], rot=[0, 0, -12]),
    ]
    crown = [0.94, 3.95 * height, 0]
    leaves = []
    for i in range(6):
        a = i * 60 + 8
        r = math.radians(a)
        leaves.append(part(f"Leaf{i + 1}", [round(crown[0] + 1.2 * math.sin(r), 3), crown[1],
                                            round(1.2 * math.cos(r), 3)],
                           [0.7, 0.08, 2.6], "box",
                           [0.33, 0.74, 0.3] if i % 2 == 0 else [0.25, 0.66, 0.27],
                           rot=[25, a, 0]))
    nuts = [part(f"Coconut{i + 1}", [crown[0] + dx, crown[1] - 0.1, dz], [0.38, 0.38, 0.38],
                 "sphere", [0.45, 0.3, 0.16])
            for i, (dx, dz) in enumerate([(0.15, 0.26), (0.15, -0.26), (-0.3, 0)])]
    return group(name, pos, trunk + leaves + nuts, rot=[0, yaw, 0])


def boulder(name, pos, size, yaw=0):
    return group(name, pos, [part("Stone", [0, size[1] * 0.25, 0], size, "sphere", ROCK)],
                 rot=[0, yaw, 0])


def tuft(name, pos, yaw=0):
    blades = [part(f"Blade{i + 1}", [0.12 * math.cos(i * 2.1), 0.2, 0.12 * math.sin(i * 2.1)],
                   [0.22, 0.4, 0.22], "cone", [0.45, 0.74, 0.3], rot=[8 * (i - 1), 0, 6 * (1 - i)])
              for i in range(3)]
    return group(name, pos, blades, rot=[0, yaw, 0])


def reeds(name, pos, yaw=0, count=5):
    out = []
    for i in range(count):
        a = i * 2.4
        r = 0.25 + 0.18 * (i % 3)
        h = 1.5 + 0.3 * ((i * 7) % 4)
        x, z = round(r * math.cos(a), 3), round(r * math.sin(a), 3)
        out.append(part(f"Stem{i + 1}", [x, h / 2, z], [0.1, h, 0.1], "cylinder", [0.5, 0.68, 0.3],
                        rot=[(i % 3 - 1) * 4, 0, (1 - i % 2) * 5]))
        out.append(part(f"Head{i + 1}", [x, h + 0.15, z], [0.18, 0.5, 0.18], "capsule",
                        [0.52, 0.34, 0.2]))
    return group(name, pos, out, rot=[0, yaw, 0])


# --- catch areas ----------------------------------------------------------------------------


def pond(name, pos, fish_count, prefix="Areas", radius=3.0, extra=None):
    lilies = []
    for i in range(4):
        a = i * 1.7 + 0.4
        lilies.append(part(f"Lily{i + 1}", [math.cos(a) * radius * 0.55, 0.17,
                                            math.sin(a) * radius * 0.55],
                           [0.55, 0.03, 0.55], "cylinder", [0.35, 0.7, 0.3]))
    water = [part("Surface", [0, 0.1, 0], [radius * 2, 0.1, radius * 2], "cylinder",
                  [0.25, 0.6, 0.9])] + lilies
    rim = []
    for i in range(10):
        a = i * 2 * math.pi / 10
        rim.append(part(f"Stone{i + 1}", [math.cos(a) * (radius + 0.3), 0.1,
                                          math.sin(a) * (radius + 0.3)],
                        [0.6, 0.3, 0.5], "sphere", [0.62, 0.6, 0.56], rot=[0, i * 37, 0]))
    return {
        "name": name, "tag": "Area", "transform": {"position": pos},
        "components": [trigger([7, 2, 7]),
                       {"type": "FishPondArea", "areaType": 3, "fishCount": fish_count,
                        "initFishCount": fish_count, "textMesh": f"{prefix}/{name}/Label",
                        "effect": f"{prefix}/{name}/Effect"}],
        "children": [
            {"name": "Water", "children": water},
            {"name": "Rim", "children": rim},
            label("Label", [0, LABEL_HEIGHT + 0.4, 0], str(fish_count), icon="fish"),
            {"name": "Effect", "active": False, "children": [
                part("Splash", [0, 0.2, 0], [1.2, 0.2, 1.2], "cylinder", [0.85, 0.95, 1.0])]},
        ] + (extra or []),
    }


def grassland(name, pos, insect_count, prefix="Areas", active=True, extra=None):
    butterflies = []
    colours = [[0.98, 0.6, 0.2], [0.95, 0.35, 0.55], [0.98, 0.88, 0.3], [0.6, 0.45, 0.95]]
    for i in range(6):
        a = i * 1.05
        butterflies.append(group(f"Butterfly{i + 1}", [math.cos(a) * 2.2, 1.0 + (i % 3) * 0.35,
                                                       math.sin(a) * 2.2], [
            part("WingL", [-0.14, 0, 0], [0.24, 0.02, 0.2], "sphere", colours[i % 4], rot=[0, 0, 25]),
            part("WingR", [0.14, 0, 0], [0.24, 0.02, 0.2], "sphere", colours[i % 4], rot=[0, 0, -25]),
        ], rot=[0, i * 50, 0]))
    flowers = []
    for i in range(9):
        a = i * 0.7
        r = 1.0 + (i % 3) * 1.1
        flowers.append(part(f"Flower{i + 1}", [math.cos(a) * r, 0.25, math.sin(a) * r],
                            [0.22, 0.22, 0.22], "sphere", colours[(i + 1) % 4]))
    node = {
        "name": name, "tag": "Area", "transform": {"position": pos},
        "components": [trigger([8, 2, 8]),
                       {"type": "GrasslandArea", "areaType": 4,
                        "insectCount": insect_count, "textMesh": f"{prefix}/{name}/Label"}],
        "children": [
            part("Meadow", [0, 0.1, 0], [7.5, 0.08, 7.5], "cylinder", GRASS),
            {"name": "Flowers", "children": flowers},
            {"name": "Butterfly", "children": butterflies},
            label("Label", [0, LABEL_HEIGHT + 0.4, 0], str(insect_count), icon="insect"),
        ] + (extra or []),
    }
    if not active:
        node["active"] = False
    return node


# --- shops, upgrade area, net stand ---------------------------------------------------------


def chest(name, pos, coin, coins, unlock_index, path):
    """A reward box, shown when its area opens; touching it flies its coins to the character."""
    money = []
    for i in range(coins):
        a = (i - (coins - 1) / 2) * 0.42
        money.append(part(f"Coin{i + 1}", [round(math.sin(a) * 0.45, 3), 0.12 * (i % 2),
                                           round(math.cos(a) * 0.12, 3)],
                          [0.42, 0.07, 0.42], "cylinder", GOLD, rot=[80, math.degrees(a), 0],
                          shadow=False))
    return {
        "name": name, "tag": "Chest", "active": False, "transform": {"position": pos},
        "components": [trigger([1.8, 1.6, 1.8], [0, 0.8, 0]),
                       {"type": "Chest", "coin": coin, "money": f"{path}/{name}/Money",
                        "unlockIndex": unlock_index}],
        "children": [
            part("Body", [0, 0.35, 0], [1.2, 0.7, 0.8], "box", [0.62, 0.38, 0.18], shadow=True),
            part("Lid", [0, 0.8, -0.18], [1.24, 0.22, 0.62], "box", [0.5, 0.3, 0.14],
                 rot=[-35, 0, 0]),
            part("BandL", [-0.4, 0.36, 0], [0.1, 0.72, 0.84], "box", GOLD),
            part("BandR", [0.4, 0.36, 0], [0.1, 0.72, 0.84], "box", GOLD),
            part("Lock", [0, 0.5, 0.42], [0.18, 0.22, 0.06], "box", GOLD),
            group("Money", [0, 0.9, 0.12], money),
        ],
    }


def shop(root_name, kind, pos, price, roof_color, goods_color, path="Areas", active=True,
         with_chest=None, extra=None):
    """A stall that opens for catches, then buys them; `kind` is "fish" or "insect"."""
    collider_name, area_type, price_field, sale_field, sells_for = {
        "fish": ("SellFishCollider", 1, "unLockFishAmount", "fishPrice", FISH_SELLS_FOR),
        "insect": ("SellInsectCollider", 2, "unLockInsectAmount", "insectPrice", INSECT_SELLS_FOR),
    }[kind]
    root = f"{path}/{root_name}"
    # The stall is solid from the counter's front to the posts and up to the roof: the
    # plateaus lie north of the shops, and a character coming down from one would otherwise
    # walk in through the back of the stall, its jars through the counter and up under the
    # roof. Stopped at the counter's front, it still stands in the trigger.
    stall = group("Stall", [0, 0, 3.6], [
        part("Counter", [0, 0.55, 0], [3.6, 1.1, 1.2], "box", WOOD),
        part("Goods", [0, 1.25, 0], [3.0, 0.3, 0.8], "box", goods_color),
        part("PostL", [-1.7, 1.5, 0.4], [0.18, 3.0, 0.18], "box", DARK_WOOD),
        part("PostR", [1.7, 1.5, 0.4], [0.18, 3.0, 0.18], "box", DARK_WOOD),
        part("Roof", [0, 3.1, 0.2], [4.2, 0.35, 2.0], "box", roof_color, rot=[-12, 0, 0]),
    ], components=[solid([3.6, 2.9, 1.1], [0, 1.45, -0.05])])
    boat = {"name": "Boat", "active": False,
            "transform": {"position": [3.4, 0, 1.2], "scale": [0, 0, 0]},
            "children": [part("Hull", [0, 0.35, 0], [1.0, 0.5, 2.2], "box", [0.85, 0.55, 0.3]),
                         part("Mast", [0, 1.2, 0], [0.08, 1.6, 0.08], "cylinder", [0.5, 0.35, 0.2]),
                         part("Sail", [0, 1.3, 0.05], [0.05, 1.2, 0.9], "box", [0.98, 0.98, 0.95])]}
    area_fields = {"type": collider_name.replace("Collider", "Area"), "areaType": area_type,
                   price_field: price, sale_field: sells_for, "textUnLock": f"{root}/Label",
                   "boat": f"{root}/Boat",
                   "unlockCir": f"{root}/UnlockCir", "lockCir": f"{root}/LockCir",
                   "boatScale": 1.0, "boatCurve": POP_CURVE}
    children = [
        {"name": collider_name, "tag": "Area", "components": [trigger([5, 2, 5]), area_fields]},
        stall, boat,
        ring("LockCir", LOCK_RED, 4.6),
        ring("UnlockCir", OPEN_GREEN, 4.6, active=False),
        label("Label", [0, LABEL_HEIGHT, 0], str(price), icon=kind),
    ]
    if with_chest:
        name, coin, coins, index = with_chest
        children.append(chest(name, [0, 0, -4.2], coin, coins, index, root))
        area_fields["chest"] = f"{root}/{name}"
    node = {"name": root_name, "transform": {"position": pos}, "children": children + (extra or [])}
    if not active:
        node["active"] = False
    return node


def upgrade(root_name, pos, path="Areas"):
    """Where coins buy a bigger fish pocket and a better net; open from the start."""
    root = f"{path}/{root_name}"
    bench = group("Bench", [0, 0, 3.5], [
        part("Top", [0, 0.95, 0], [3.4, 0.2, 1.3], "box", WOOD),
        part("LegL", [-1.5, 0.45, 0], [0.2, 0.9, 1.1], "box", DARK_WOOD),
        part("LegR", [1.5, 0.45, 0], [0.2, 0.9, 1.1], "box", DARK_WOOD),
        part("Toolbox", [-0.8, 1.25, 0], [0.9, 0.4, 0.5], "box", [0.85, 0.25, 0.22]),
        part("Hammer", [0.6, 1.1, 0.1], [0.9, 0.1, 0.12], "box", [0.4, 0.4, 0.45], rot=[0, 30, 0]),
        part("Pole", [1.3, 1.9, 0.4], [0.14, 3.8, 0.14], "box", DARK_WOOD),
        part("Sign", [1.3, 3.4, 0.3], [1.4, 1.0, 0.12], "box", [0.95, 0.92, 0.8]),
        part("ArrowHead", [1.3, 3.55, 0.22], [0.5, 0.4, 0.1], "cone", OPEN_GREEN),
        part("ArrowShaft", [1.3, 3.2, 0.22], [0.16, 0.4, 0.08], "box", OPEN_GREEN),
    ])
    # Shown from the start: the pop-up on a later run then only settles it where it stands.
    boat = {"name": "Boat", "transform": {"position": [3.4, 0, 2.2], "scale": [1, 1, 1]},
            "children": [part("Stand", [0, 0.2, 0], [0.9, 0.4, 1.8], "box", DARK_WOOD),
                         part("Hull", [0, 0.7, 0], [1.0, 0.5, 2.2], "box", [0.3, 0.55, 0.85],
                              shadow=True),
                         part("Seat", [0, 0.9, 0], [0.9, 0.08, 0.3], "box", WOOD)]}
    return {
        "name": root_name, "transform": {"position": pos},
        "children": [
            {"name": "UpgradeCollider", "tag": "Area",
             "components": [trigger([5, 2, 5]),
                            {"type": "UpgradeArea", "areaType": 0, "boat": f"{root}/Boat",
                             "boatScale": 1.0, "boatCurve": POP_CURVE}]},
            bench, boat,
            ring("UnlockCir", OPEN_GREEN, 4.6),
            label("Label", [0, LABEL_HEIGHT, 0], "UPGRADE", size=1.1),
        ],
    }


def net_stand(root_name, pos, price, path="Areas", active=True, extra=None):
    """The stand that sells the insect net for coins; it vanishes once the net is bought."""
    root = f"{path}/{root_name}"
    stand = group("Stand", [0, 0, 2.0], [
        part("Table", [0, 0.8, 0], [2.2, 0.16, 1.0], "box", WOOD),
        part("LegL", [-0.95, 0.4, 0], [0.14, 0.8, 0.8], "box", DARK_WOOD),
        part("LegR", [0.95, 0.4, 0], [0.14, 0.8, 0.8], "box", DARK_WOOD),
        part("Handle", [0, 1.5, 0], [0.07, 1.4, 0.07], "cylinder", [0.55, 0.38, 0.2],
             rot=[0, 0, 35]),
        part("Hoop", [-0.55, 2.25, 0], [0.75, 0.06, 0.75], "cylinder", [0.92, 0.92, 0.96],
             rot=[0, 0, 80]),
        part("Mesh", [-0.6, 2.2, 0], [0.6, 0.55, 0.55], "sphere", [0.85, 0.92, 0.9],
             rot=[0, 0, 80]),
        part("Jar", [0.6, 1.05, 0], [0.3, 0.35, 0.3], "cylinder", [0.78, 0.92, 1.0]),
    ])
    node = {
        "name": root_name, "transform": {"position": pos},
        "children": [
            {"name": "InsectNetCollider", "tag": "Area",
             "components": [trigger([3.6, 2, 3.6]),
                            {"type": "InsectNetCollider", "areaType": 6, "unlockCoin": price,
                             "textUnLock": f"{root}/Label", "timeSpan": 0.02}]},
            stand,
            ring("LockCir", LOCK_RED, 3.2),
            label("Label", [0, LABEL_HEIGHT, 0], str(price), icon="coin"),
        ] + (extra or []),
    }
    if not active:
        node["active"] = False
    return node


# --- plateau and ladder ---------------------------------------------------------------------


class Plateau:
    """A raised block of rock with a grass top, walked on like the ground."""

    def __init__(self, center, size, height, name="Plateau"):
        self.center = center  # (x, z) of the middle
        self.size = size  # (width along x, depth along z)
        self.height = height
        self.name = name

    @property
    def south(self):
        return self.center[1] - self.size[1] / 2

    def rect(self, margin=0.0):
        cx, cz = self.center
        w, d = self.size
        return (cx - w / 2 - margin, cz - d / 2 - margin, cx + w / 2 + margin, cz + d / 2 + margin)

    def node(self, decorations):
        """`decorations` stand at world positions; they are moved into the plateau's frame."""
        for deco in decorations:
            at = deco["transform"]["position"]
            deco["transform"]["position"] = [at[0] - self.center[0], at[1], at[2] - self.center[1]]
        w, d = self.size
        h = self.height
        # The cliff and its band are drawn as their sides only: the grass top, wider than both,
        # covers their tops, and they stand on the ground. Their tops were most of the pixels
        # shaded under the plateau's own. The cliff's collider is still the whole block.
        cliff = {"name": "Cliff",
                 "transform": {"position": [0, h / 2, 0], "scale": [w, h, d]},
                 "components": [{"type": "MeshRenderer", "mesh": "sides",
                                 "color": [0.66, 0.55, 0.42]},
                                solid()]}
        band_color = [0.58, 0.47, 0.36]
        band = part("Band", [0, h * 0.3, 0], [w + 0.06, h * 0.16, d + 0.06], "sides", band_color)
        # The band's top shows only as the ledge it makes round the cliff: four thin strips.
        ledge_y = h * 0.38 - 0.005
        ledges = [part(f"Ledge{i + 1}", at, size, "box", band_color) for i, (at, size) in enumerate((
            ([0, ledge_y, -(d / 2 + 0.015)], [w + 0.06, 0.01, 0.03]),
            ([0, ledge_y, d / 2 + 0.015], [w + 0.06, 0.01, 0.03]),
            ([-(w / 2 + 0.015), ledge_y, 0], [0.03, 0.01, d]),
            ([w / 2 + 0.015, ledge_y, 0], [0.03, 0.01, d])))]
        top = part("Top", [0, h - 0.14, 0], [w + 0.3, 0.3, d + 0.3], "box", [0.38, 0.68, 0.28])
        return group(self.name, [self.center[0], 0, self.center[1]],
                     [cliff, band, top] + ledges + decorations)


def ladder(name, plateau, x, price, path="Areas", active=True, chest=None, leads_to=(),
           extra=None):
    """A paid ladder up the plateau's south face.

    Locked, its trigger is a small box at the foot where the character stands to pay. Paid, the
    same trigger becomes the climbing volume: from the ground to the top edge, as deep as the
    strip in front of the wall where a character stands at the foot. Where it ends, the exit
    trigger lifts the character over the edge, forward and up, until it stands above the top;
    there it leaves the exit, walks again and drops the last bit onto the grass. The "Ladder"
    trigger covers the climb from above a standing character's head up to just below the top,
    so walking past the foot never sets the climbing gravity. The price hangs under the lock
    marker and goes with it when the ladder opens. `chest` is the path of a chest shown once
    the ladder is paid; `leads_to` the paths of the ponds and grasslands on the plateau, which
    lie out of the player's reach while the ladder is locked.
    """
    h = plateau.height
    face = plateau.south
    foot_z = face - 1.0  # the ladder object stands one unit in front of the wall
    wall = face - foot_z  # local z of the wall
    root = f"{path}/{name}"
    rails = []
    for side, rx in (("L", -0.75), ("R", 0.75)):
        rails.append(part(f"Rail{side}", [rx, (h + 1.0) / 2, wall - 0.12], [0.14, h + 1.0, 0.14],
                          "box", DARK_WOOD))
    rungs = []
    y = 0.45
    i = 1
    while y < h + 0.7:
        rungs.append(part(f"Rung{i}", [0, round(y, 3), wall - 0.14], [1.5, 0.09, 0.12], "box", WOOD))
        y += 0.45
        i += 1
    node = {
        "name": name, "tag": "Area", "transform": {"position": [x, 0, foot_z]},
        "components": [
            trigger([2.6, 2, 2.4], [0, 1, wall - 1.2]),
            {"type": "LadderArea", "areaType": 7, "unlockCoin": price,
             "climbSize": [2.0, h, 1.2], "climbCenter": [0, h / 2, wall - 0.6],
             "textUnLock": f"{root}/LockCir/Label", "lockCir": f"{root}/LockCir"}
            | ({"chest": chest} if chest else {})
            | ({"leadsTo": [f"{path}/{a}" for a in leads_to]} if leads_to else {}),
        ],
        "children": [
            group("Model", [0, 0, 0], rails + rungs),
            {"name": "Rungs", "tag": "Ladder",
             "components": [trigger([2.0, h - 2.6, 1.1], [0, 2.3 + (h - 2.6) / 2, wall - 0.6])]},
            {"name": "LadderExit", "tag": "Area",
             "components": [trigger([2.8, 1.5, 2.6], [0, h + 0.75, wall - 0.3]),
                            {"type": "LadderExitArea", "areaType": 7}]},
            ring("LockCir", LOCK_RED, 2.4, pos=(0, 0.1, wall - 1.2),
                 children=[label("Label", [0, LABEL_HEIGHT - 0.1, 0], str(price),
                                  icon="coin")]),
        ] + (extra or []),
    }
    if not active:
        node["active"] = False
    return node


# --- boat -----------------------------------------------------------------------------------


def boat(root_name, pos, price, yaw, ship_side=1, path="Areas", active=True, extra=None):
    """The way off the island: a locked area at the shore with a ship moored off it. Paid (or
    free), the wharf out to the ship appears. `yaw` turns local +z, the way out to sea, and
    `ship_side` says on which side of the wharf the ship lies. The price (or "Free") hangs
    under the lock marker; an open boat shows "SAIL" instead."""
    root = f"{path}/{root_name}"
    deck = [part("Deck", [0, 0.02, 5.0], [3.2, 0.12, 14], "box", [0.66, 0.48, 0.3])]
    for i in range(8):
        deck.append(part(f"Plank{i + 1}", [0, 0.085, -1.2 + i * 1.9], [3.22, 0.02, 0.12], "box",
                         [0.5, 0.35, 0.2]))
    posts = []
    for i, z in enumerate((6.0, 8.0, 10.0, 11.8)):
        for side, x in (("L", -1.5), ("R", 1.5)):
            posts.append(part(f"Post{side}{i + 1}", [x, -0.4, z], [0.24, 2.2, 0.24], "cylinder",
                              DARK_WOOD))
    lamp = group("Lamp", [-1.4 * ship_side, 0, 11.4], [
        part("Pole", [0, 1.1, 0], [0.12, 2.2, 0.12], "cylinder", [0.3, 0.3, 0.32]),
        part("Light", [0, 2.35, 0], [0.36, 0.36, 0.36], "sphere", [1.0, 0.92, 0.55]),
    ])
    wharf = group("Wharf", [0, 0, 0], deck + posts + [lamp], rot=[0, yaw, 0], active=False)
    sx = 2.9 * ship_side
    # The hull's top lies wholly under the stripe and the cabin's under its roof (the cabin
    # stands on the stripe), and they sail together: both are drawn as their upright sides.
    ship = group("Ship", [0, 0, 0], [
        part("Hull", [sx, -0.05, 10.0], [2.4, 1.1, 6.0], "sides", [0.72, 0.26, 0.2], shadow=False),
        part("Stripe", [sx, 0.45, 10.0], [2.46, 0.16, 6.06], "box", [0.96, 0.94, 0.88]),
        part("Bow", [sx, -0.05, 13.3], [1.7, 1.1, 1.7], "box", [0.72, 0.26, 0.2], rot=[0, 45, 0]),
        part("Cabin", [sx, 0.95, 9.0], [1.7, 0.9, 2.2], "sides", [0.96, 0.94, 0.88]),
        part("CabinRoof", [sx, 1.47, 9.0], [1.9, 0.14, 2.4], "box", [0.3, 0.5, 0.8]),
        part("Mast", [sx, 2.4, 11.0], [0.16, 4.4, 0.16], "cylinder", DARK_WOOD),
        part("Sail", [sx, 2.7, 11.3], [1.9, 2.6, 0.06], "box", [0.98, 0.98, 0.95]),
        part("Flag", [sx, 4.7, 11.25], [0.04, 0.4, 0.6], "box", LOCK_RED),
    ], rot=[0, yaw, 0])
    node = {
        "name": root_name, "transform": {"position": pos},
        "children": [
            {"name": "BoatCollider", "tag": "Area",
             "components": [trigger([5, 2, 5]),
                            {"type": "BoatArea", "areaType": 5, "unlockCoin": price,
                             "timeSpan": 0.1, "textUnLock": f"{root}/LockCir/Label",
                             "unlockCir": f"{root}/UnlockCir", "lockCir": f"{root}/LockCir",
                             "wharf": f"{root}/Wharf"}]},
            ring("LockCir", LOCK_RED, 4.6,
                 children=[label("Label", [0, LABEL_HEIGHT - 0.1, 0], str(price),
                                  icon="coin")]),
            ring("UnlockCir", OPEN_GREEN, 4.6, active=False,
                 children=[label("Label", [0, LABEL_HEIGHT - 0.1, 0], "SAIL", size=1.6)]),
            wharf, ship,
        ] + (extra or []),
    }
    if not active:
        node["active"] = False
    return node


def boat_footprint(pos, yaw, ship_side):
    """Ground taken by the boat's trigger, wharf and ship, as (x0, z0, x1, z1)."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    pts = []
    for lx, lz in ((-2.5, -2.5), (2.5, -2.5), (-2.5, 12.0), (2.5, 12.0),
                   (2.9 * ship_side - 1.4, 6.8), (2.9 * ship_side + 1.4, 14.2)):
        pts.append((pos[0] + lx * c + lz * s, pos[2] - lx * s + lz * c))
    xs, zs = [p[0] for p in pts], [p[1] for p in pts]
    return (min(xs), min(zs), max(xs), max(zs))


# --- island frame ---------------------------------------------------------------------------


def walls(radius=35.0, count=16):
    out = []
    for i in range(count):
        a = i * 2 * math.pi / count
        out.append({"name": f"Wall{i + 1}",
                    "transform": {"position": [math.cos(a) * radius, 2, math.sin(a) * radius],
                                  "rotation": [0, -math.degrees(a), 0]},
                    "components": [{"type": "BoxCollider",
                                    "size": [2, 6, 2 * radius * math.tan(math.pi / count) + 1]}]})
    return out


def stages():
    return [{"name": f"Stage{i}", "components": [{"type": f"Level_Stage_{i}"}]} for i in (1, 2, 3)]


def square(pos, half):
    return (pos[0] - half[0], pos[2] - half[1], pos[0] + half[0], pos[2] + half[1])


# How far each kind of scenery piece reaches from where it stands.
SCENERY_REACH = {"Palm": 1.8, "Rock": 1.3, "Bush": 1.3, "Tuft": 0.4, "Reeds": 0.8,
                 "Flowers": 0.8}


def clear_scenery(level, footprints):
    """Takes away the scenery pieces that would stand in an area, on the plateau or a wharf."""
    removed = []
    for node in level["children"]:
        if node["name"] != "Scenery":
            continue
        node["children"] = _keep_clear(node["children"], footprints, removed)
    return removed


def _keep_clear(children, footprints, removed):
    kept = []
    for c in children:
        if c["name"] in ("Tufts",):
            c["children"] = _keep_clear(c["children"], footprints, removed)
            kept.append(c)
            continue
        kind = next((k for k in SCENERY_REACH if c["name"].startswith(k)), None)
        pos = c.get("transform", {}).get("position")
        if kind is None or pos is None:
            kept.append(c)
            continue
        reach = SCENERY_REACH[kind] + 0.3
        x, z = pos[0], pos[2]
        if any(x0 - reach < x < x1 + reach and z0 - reach < z < z1 + reach
               for (x0, z0, x1, z1) in footprints):
            removed.append(c["name"])
        else:
            kept.append(c)
    return kept


def plain_level(name, ground):
    """A new island: a round sand ground `ground` units across, nothing on it yet."""
    return {"name": name, "components": [{"type": "LevelBase"}],
            "children": [{"name": "Ground",
                          "transform": {"position": [0, -0.5, 0], "scale": [ground, 1, ground]},
                          "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                                          "color": [0.97, 0.87, 0.62]}]},
                         {"name": "Scenery", "children": [
                             part("Foam", [0, -0.6, 0], [ground + 2.2, 0.1, ground + 2.2],
                                  "cylinder", [0.92, 0.98, 1.0]),
                             part("Shallows", [0, -0.62, 0], [ground + 14, 0.1, ground + 14],
                                  "cylinder", [0.42, 0.84, 0.86])]},
                         {"name": "WinEffect", "active": False}]}


def load_level(name, ground=84):
    path = LEVELS / f"{name}.json"
    level = json.loads(path.read_text()) if path.exists() else plain_level(name, ground)
    level["children"] = [c for c in level["children"] if c["name"] not in OWNED]
    for c in level["children"]:
        if c["name"] == "Ground":
            # The ground is a solid box as wide as the island: the walls keep the character on
            # the round part of it.
            c["components"] = [x for x in c["components"] if x["type"] != "BoxCollider"]
            c["components"].append(solid())
    return path, level


def _renderer(node):
    return next((c for c in node.get("components", []) if c["type"] == "MeshRenderer"), None)


def _width(node):
    return node["transform"]["scale"][0]


def _grass_disc_nodes(level):
    """The round grass discs that lie on the sand: the meadows of the hand-made scenery and the
    theme's patches (see grass_patches), upright cylinders whose tops stand above the sand's."""
    scenery = next((c for c in level["children"] if c["name"] == "Scenery"), {"children": []})
    grass = next((c for c in scenery["children"] if c["name"] == "Grass"), {"children": []})
    themes = [c for c in level["children"] if c["name"] in OWNED]
    found = []
    for node in grass["children"] + [g for t in themes for g in t.get("children", [])]:
        renderer = _renderer(node)
        # A ring here is a meadow whose hole an earlier run left under a wider one.
        if renderer is None or renderer["mesh"] not in ("cylinder", "ring"):
            continue
        at, size = node["transform"].get("position", [0, 0, 0]), node["transform"]["scale"]
        # Only a round disc whose top stands above the sand's hides it.
        if size[0] != size[2] or at[1] + size[1] / 2 <= 0 or "rotation" in node["transform"]:
            continue
        found.append(node)
    return found


def _grass_discs(level):
    """The grass discs (see _grass_disc_nodes) as (node, distance of the centre from the
    middle, diameter)."""
    return [(node, math.hypot(node["transform"]["position"][0], node["transform"]["position"][2]),
             node["transform"]["scale"][0]) for node in _grass_disc_nodes(level)]


# How much a disc that shared a wider disc's top is let down under it, so that the wider one is
# the one drawn where they overlap: far below a pixel at any distance the camera takes.
TUCK_UNDER = 0.002


def _top(node):
    return node["transform"]["position"][1] + node["transform"]["scale"][1] / 2


def hide_overlapped_meadows(discs, keep):
    """A grass disc that reaches in over a wider one of the same grass (the meadows round the
    island's big middle meadow) shades the same pixels twice there: the part of its top over
    the wider disc becomes a hole, the widest circle about its own middle that the wider disc's
    polygon covers. Where the two tops stood level (and so were drawn in either order), the
    narrower is let down by TUCK_UNDER under the wider, whose pixels then are the ones shown:
    the same colour at the same place. Only discs left whole serve as covers, so no hole is
    ever over another; `keep` (the disc over the sand's own hole) stays whole."""
    whole = [keep] if keep is not None else []
    for node in sorted(discs, key=lambda n: -n["transform"]["scale"][0]):
        if node is keep:
            continue
        at, size = node["transform"]["position"], node["transform"]["scale"]
        best, tuck = 0.0, None
        for cover in whole:
            cat, csize = cover["transform"]["position"], cover["transform"]["scale"]
            # Level, or let down under this cover by an earlier run.
            level = abs(_top(cover) - _top(node)) <= 1.5 * TUCK_UNDER
            if level and _renderer(cover)["color"] != _renderer(node)["color"]:
                continue
            if not level and _top(cover) < _top(node):
                continue
            if cat[1] - csize[1] / 2 > _top(node):
                continue
            off = math.hypot(at[0] - cat[0], at[2] - cat[2])
            reach = csize[0] if off < 1e-6 else csize[0] * math.cos(math.pi / 12) - 2 * off
            if reach > best:
                best, tuck = reach, cover if level else None
        # A hole a few units across saves nothing worth the seam.
        if best - 2 * RING_OVERLAP < 4:
            make_ring(_renderer(node), size[0], 0)
            whole.append(node)
            continue
        if tuck is not None:
            at[1] = round(_top(tuck) - TUCK_UNDER - size[1] / 2, 6)
        make_ring(_renderer(node), size[0], min(best, size[0]))


def hide_covered_tops(level):
    """Leaves out the tops that a smaller disc above covers, in the stack the island stands on:
    the shallows under the foam, the foam under the sand, and the sand round the middle under
    the grass disc that covers most of it (the widest circle about the middle that one disc
    covers whole), and the meadows' tops under a wider meadow (see hide_overlapped_meadows).
    Each becomes a ring whose hole lies under the disc above; its bottom, under the sea, was
    never seen from the camera above. Objects, names and colliders stay as they are. Run on the
    finished level, so that it sees what clearing the areas left."""
    ground = next(c for c in level["children"] if c["name"] == "Ground")
    scenery = next((c for c in level["children"] if c["name"] == "Scenery"), {"children": []})
    pieces = {c["name"]: c for c in scenery["children"]}
    foam, shallows = pieces.get("Foam"), pieces.get("Shallows")
    if foam is not None:
        make_ring(_renderer(foam), _width(foam), _width(ground))
    if foam is not None and shallows is not None:
        make_ring(_renderer(shallows), _width(shallows), _width(foam))
    # A disc about the middle is a polygon at the ground's own angles, so it covers a hole as
    # wide as itself. One off the middle by r covers the circle its polygon's sides touch, less
    # r, about the middle.
    discs = _grass_discs(level)
    covered, keep = max(((d if r < 1e-6 else d * math.cos(math.pi / 12) - 2 * r, node)
                         for node, r, d in discs), default=(0, None), key=lambda c: c[0])
    # A hole a few units across saves nothing worth a mesh of its own.
    make_ring(_renderer(ground), _width(ground), covered if covered >= 8 else 0)
    hide_overlapped_meadows([node for node, _, _ in discs], keep if covered >= 8 else None)


# Holes narrower than this (world units) save too few pixels to be worth their pieces.
MIN_HOLE_RADIUS = 1.0
# How far a hole stays inside its cover's outline, in world units: the cover's walls reach
# down past the holed top, so this is only against rounding, and still several pixels where
# the camera is nearest.
HOLE_OVERLAP = 0.1
# Parts of an island that can be hidden, shown or moved while it is played: nothing in them
# covers a hole for good.
NEVER_COVERS = ("Areas", "Walls", "WinEffect", "Stage1", "Stage2", "Stage3")


def _opaque(renderer):
    return len(renderer["color"]) < 4 or renderer["color"][3] >= 1


def _covers(level):
    """Every shape that always stands where it is, upright and closed, and so may cover a hole
    in a top below it: (node, kind, centre (x, z), half sizes (x, z), foot, top), kind "round"
    or "square". A plateau's cliff (its sides) is closed by the grass top that caps it."""
    found = []

    def walk(node, offset, siblings):
        if node.get("active", True) is False:
            return
        t = node.get("transform", {})
        if "rotation" in t:
            return
        at = t.get("position", [0, 0, 0])
        here = [offset[0] + at[0], offset[1] + at[1], offset[2] + at[2]]
        renderer = _renderer(node)
        if renderer is not None and _opaque(renderer) and "scale" in t:
            size = t["scale"]
            kind = {"cylinder": "round", "ring": "round", "box": "square"}.get(renderer["mesh"])
            if renderer["mesh"] == "sides" and any(c["name"] == "Top" for c in siblings):
                kind = "square"
            if kind is not None:
                found.append((node, kind, (here[0], here[2]), (size[0] / 2, size[2] / 2),
                              here[1] - size[1] / 2, here[1] + size[1] / 2))
        for child in node.get("children", []):
            walk(child, here, node["children"])

    for child in level["children"]:
        if child["name"] not in NEVER_COVERS:
            walk(child, [0, 0, 0], level["children"])
    return found


# The parts of an area that the game hides and shows but never moves: a pond's water (hidden
# while the pond is emptied), a meadow (shown when its area is unlocked), the wharf's deck
# (shown with the boat). A hole under one names it, and the renderer cuts it only while that
# part is drawn.
SOMETIMES_COVERS = ("Water/Surface", "Meadow", "Wharf/Deck")


def _sometimes_covers(level):
    """The SOMETIMES_COVERS under the areas, as _covers gives them, each with its path from
    the island's root and its turn about +Y in degrees (a wharf stands at an angle)."""
    found = []
    areas = next((c for c in level["children"] if c["name"] == "Areas"), None)

    def walk(node, offset, turn, path):
        t = node.get("transform", {})
        rotation = t.get("rotation", [0, 0, 0])
        if len(rotation) != 3 or rotation[0] != 0 or rotation[2] != 0:
            return
        at = t.get("position", [0, 0, 0])
        a = math.radians(turn)
        # Turned about +Y: x goes to (cos, -sin) and z to (sin, cos) in (x, z).
        here = [offset[0] + at[0] * math.cos(a) + at[2] * math.sin(a), offset[1] + at[1],
                offset[2] - at[0] * math.sin(a) + at[2] * math.cos(a)]
        turn = turn + rotation[1]
        renderer = _renderer(node)
        if any(path.endswith("/" + part) for part in SOMETIMES_COVERS) and renderer is not None \
                and _opaque(renderer) and "scale" in t:
            size = t["scale"]
            kind = {"cylinder": "round", "ring": "round", "box": "square"}.get(renderer["mesh"])
            if kind is not None and (kind == "square" or abs(turn) < 1e-9):
                found.append(((node, kind, (here[0], here[2]), (size[0] / 2, size[2] / 2),
                               here[1] - size[1] / 2, here[1] + size[1] / 2), path, turn))
        for child in node.get("children", []):
            walk(child, here, turn, f"{path}/{child['name']}")

    if areas is not None:
        walk(areas, [0, 0, 0], 0, "Areas")
    return found


def _turned_hole_under(cover, turn, target_at, target_half):
    """As _hole_under, for a box cover turned `turn` degrees about +Y, in a top as wide as it
    is deep."""
    _, _, (cx, cz), (hx, hz), _, _ = cover
    ax, az = hx - HOLE_OVERLAP, hz - HOLE_OVERLAP
    if min(ax, az) < MIN_HOLE_RADIUS or abs(target_half[0] - target_half[1]) > 1e-9 or \
            math.hypot(cx - target_at[0], cz - target_at[1]) - math.hypot(ax, az) >= target_half[0]:
        return None
    x, z = (cx - target_at[0]) / target_half[0] / 2, (cz - target_at[1]) / target_half[1] / 2
    return {"x": round(x, 5), "z": round(z, 5),
            "halfX": math.floor(ax / target_half[0] / 2 * 1e5) / 1e5,
            "halfZ": math.floor(az / target_half[1] / 2 * 1e5) / 1e5, "yaw": turn % 360}


def _hole_under(cover, target_at, target_half):
    """The hole a cover allows in a top centred at `target_at` with half sizes `target_half`,
    in the top's local units, or None when it is too small or off the top. A round cover's
    polygon stands at the top's own angles, so a round hole at those angles HOLE_OVERLAP
    inside its narrower half lies within it corner to corner."""
    _, kind, (cx, cz), (hx, hz), _, _ = cover
    x, z = (cx - target_at[0]) / target_half[0] / 2, (cz - target_at[1]) / target_half[1] / 2
    if kind == "round":
        r = min(hx, hz) - HOLE_OVERLAP
        if r < MIN_HOLE_RADIUS or math.hypot(cx - target_at[0], cz - target_at[1]) - r >= target_half[0]:
            return None
        return {"x": round(x, 5), "z": round(z, 5),
                "radius": math.floor(r / target_half[0] / 2 * 1e5) / 1e5, "sides": 12}
    ax, az = hx - HOLE_OVERLAP, hz - HOLE_OVERLAP
    if min(ax, az) < MIN_HOLE_RADIUS or abs(cx - target_at[0]) - ax >= target_half[0] or \
            abs(cz - target_at[1]) - az >= target_half[1]:
        return None
    return {"x": round(x, 5), "z": round(z, 5),
            "halfX": math.floor(ax / target_half[0] / 2 * 1e5) / 1e5,
            "halfZ": math.floor(az / target_half[1] / 2 * 1e5) / 1e5}


def cut_holes(level):
    """Leaves out the parts of the flat tops the island stands on (the ground, the wide
    meadows and grass patches) that a cover always hides: a closed shape that never moves nor
    hides, standing from at or below the top to above it (a meadow or patch on the sand, a
    smaller patch on a meadow, a plateau). Each becomes a hole in the top's mesh (the
    renderer's "holes"); objects, names and colliders stay as they are."""
    def clear(node):
        for c in node.get("components", []):
            c.pop("holes", None)
        for child in node.get("children", []):
            clear(child)
    clear(level)
    covers = _covers(level)
    named = _sometimes_covers(level)
    # Every flat top of the scenery that always stands where it is (the sand, the meadows, a
    # lagoon's mud, a plateau's grass): a meadow let down under the wider one it reaches in
    # over is a ring whose hole is only the circle about its own middle, and the rest of what
    # the wider one covers is a hole too.
    for target in covers:
        node, _, centre, half, _, top = target
        renderer = _renderer(node)
        if renderer["mesh"] not in ("cylinder", "ring", "box"):
            continue
        size = node["transform"]["scale"]
        # The ring's own hole about the middle already leaves out what lies within it.
        inner = half[0] * renderer.get("innerRadius", 0) if renderer["mesh"] == "ring" else 0
        holes = []
        for cover, path, turn in [(c, None, 0) for c in covers] + named:
            c_node, kind, (cx, cz), (hx, hz), foot, c_top = cover
            if c_node is node or foot > top + 1e-6 or c_top <= top + 1e-6:
                continue
            # A round hole is round in the top's units: only in a top as wide as it is deep.
            if kind == "round" and abs(half[0] - half[1]) > 1e-9:
                continue
            hole = _turned_hole_under(cover, turn, centre, half) if turn % 360 else \
                _hole_under(cover, centre, half)
            if hole is None:
                continue
            # Within the ring's hole (a polygon at the same angles about the same middle).
            off = math.hypot(hole["x"], hole["z"]) * size[0]
            if kind == "round" and off < 1e-6 and hole["radius"] * size[0] <= inner + 1e-6:
                continue
            far = math.hypot(hole.get("halfX", 0), hole.get("halfZ", 0)) if kind == "square" else hole["radius"]
            if off + far * size[0] <= inner * math.cos(math.pi / 12):
                continue
            if path is not None:
                hole["cover"] = path
            holes.append(hole)
        if holes:
            renderer["holes"] = holes


def save_level(path, level):
    hide_covered_tops(level)
    cut_holes(level)
    output.emit(path, json.dumps(level, indent=1) + "\n")


def level_base(level):
    return next(c for c in level["components"] if c["type"] == "LevelBase")


def area_paths(areas, path="Areas"):
    """Every area of an island that restores saved state, in the order the island restores them:
    catch areas, shops, upgrade area, net stand, ladders, boat."""
    found = {"FishPondArea": [], "GrasslandArea": [], "SellFishArea": [], "SellInsectArea": [],
             "UpgradeArea": [], "InsectNetCollider": [], "LadderArea": [], "BoatArea": []}

    def walk(node, prefix):
        here = f"{prefix}/{node['name']}"
        for comp in node.get("components", []):
            if comp["type"] in found:
                found[comp["type"]].append(here)
        for child in node.get("children", []):
            walk(child, here)

    for a in areas:
        walk(a, path)
    return [p for kind in found.values() for p in kind]


# --- island 1: the guided first island ------------------------------------------------------

FIRST_PLATEAU = Plateau(center=(6, 23), size=(20, 12), height=4.0)
FIRST_LADDER_X = 6


class Layout:
    """The areas of one island and the ground each of them takes."""

    def __init__(self):
        self.areas = []
        self.footprints = []

    def add(self, node, *rects):
        self.areas.append(node)
        self.footprints += rects
        return node


def pond_rect(pos):
    return square(pos, (3.7, 3.7))


def grass_rect(pos):
    return square(pos, (4.0, 4.0))


def shop_rects(pos, with_chest=False):
    out = [square([pos[0], 0, pos[2] + 1.2], (2.7, 3.7))]
    if with_chest:
        out.append(square([pos[0], 0, pos[2] - 4.2], (1.0, 1.0)))
    return out


def upgrade_rect(pos):
    return (pos[0] - 2.7, pos[2] - 2.5, pos[0] + 4.1, pos[2] + 4.9)


def stand_rect(pos):
    return square([pos[0], 0, pos[2] + 0.6], (1.9, 2.4))


def at_shore(bearing, walls_at):
    """Where a boat area stands, and its turn: at `bearing` degrees from north, as far out as
    its square trigger can go and still lie whole inside the walls `walls_at` from the middle
    (their inner faces a unit closer). Local +z then points out to sea."""
    r = walls_at - 5.0
    a = math.radians(bearing)
    return [round(r * math.sin(a), 3), 0, round(r * math.cos(a), 3)], bearing


def market(isle, number, price):
    """The fish shop, the upgrade area and the insect shop of a later island, where the player
    finds them on every island after the first; both shops open for `price` catches."""
    at = [8.5, 0, 0]
    isle.add(shop(f"FishShop{number}", "fish", at, price, [0.3, 0.55, 0.95], [0.36, 0.62, 0.95]),
             *shop_rects(at))
    at = [15, 0, 0]
    isle.add(upgrade(f"Upgrade{number}", at), upgrade_rect(at))
    at = [-8.5, 0, -8]
    isle.add(shop(f"InsectShop{number}", "insect", at, price, [0.95, 0.55, 0.25],
                  [0.98, 0.6, 0.2]), *shop_rects(at))


def finish_island(path, level, isle, extra_children, wall_radius):
    """The end of every island but the guided first: clears the scenery off its areas, adds
    the generated children, lists every area for restoring, and writes the file. Returns the
    names of the scenery pieces cleared."""
    removed = clear_scenery(level, isle.footprints)
    level["children"] += extra_children + [{"name": "Areas", "children": isle.areas},
                                           {"name": "Walls", "children": walls(wall_radius)}]
    level["children"] += stages()
    base = level_base(level)
    base["areaBases"] = area_paths(isle.areas)
    base.pop("arrowArea", None)
    save_level(path, level)
    return removed


def first_island():
    path, level = load_level("Level0")
    p = FIRST_PLATEAU
    h = p.height
    isle = Layout()

    at = [0, 0, 9]
    isle.add(pond("FishPond1", at, 80, extra=goal_marks()), pond_rect(at))
    at = [8.5, 0, 0]
    isle.add(shop("FishShop1", "fish", at, 10, [0.3, 0.55, 0.95], [0.36, 0.62, 0.95],
                  active=False, with_chest=("ChestA1", 40, 5, 2), extra=goal_marks()),
             *shop_rects(at, with_chest=True))
    at = [15, 0, 0]
    isle.add(upgrade("Upgrade1", at), upgrade_rect(at))
    at = [-8.5, 0, 1]
    isle.add(net_stand("InsectNet1", at, 30, active=False, extra=goal_marks()), stand_rect(at))
    at = [-11, 0, 11]
    isle.add(grassland("Grassland1", at, 60, active=False, extra=goal_marks()), grass_rect(at))
    at = [-8.5, 0, -9]
    isle.add(shop("InsectShop1", "insect", at, 10, [0.95, 0.55, 0.25], [0.98, 0.6, 0.2],
                  active=False, with_chest=("ChestB1", 80, 5, 5), extra=goal_marks()),
             *shop_rects(at, with_chest=True))
    isle.add(ladder("Ladder1", p, FIRST_LADDER_X, 60, active=False,
                    leads_to=("FishPond2", "Grassland2"),
                    extra=goal_marks(arrow=(0, ARROW_HEIGHT, -1.2))),
             p.rect(margin=0.6), square([FIRST_LADDER_X, 0, p.south - 1.2], (1.4, 1.4)))
    isle.add(pond("FishPond2", [1, h, 23.5], 40))
    isle.add(grassland("Grassland2", [11.5, h, 23.5], 40))
    at, yaw = at_shore(-30.6, 35.0)
    isle.add(boat("Boat1", at, 200, yaw, active=False, extra=goal_marks()),
             boat_footprint(at, yaw, 1))

    decorations = [
        palm("Palm1", [-2.6, h, 28.0], yaw=40),
        palm("Palm2", [15.0, h, 17.8], yaw=200, height=0.9),
        boulder("Rock1", [5.5, h, 27.8], [1.4, 0.9, 1.1], yaw=30),
        boulder("Rock2", [-3.0, h, 18.4], [1.1, 0.7, 0.9], yaw=75),
        tuft("Tuft1", [6.2, h + 0.05, 21.0], yaw=20),
        tuft("Tuft2", [8.0, h + 0.05, 27.6], yaw=80),
        tuft("Tuft3", [-3.2, h + 0.05, 22.0], yaw=140),
        boulder("Foot1", [-3.6, 0, 16.6], [1.5, 1.0, 1.2], yaw=15),
        boulder("Foot2", [14.2, 0, 16.5], [1.2, 0.8, 1.0], yaw=60),
        boulder("Foot3", [16.4, 0, 21.0], [1.0, 0.7, 0.9], yaw=110),
    ]
    removed = clear_scenery(level, isle.footprints)

    level["children"] += [p.node(decorations),
                          {"name": "Areas", "children": isle.areas},
                          {"name": "Walls", "children": walls(35.0)}] + stages()
    base = level_base(level)
    base["areaBases"] = area_paths(isle.areas)
    base["arrowArea"] = ["Areas/FishPond1", "Areas/FishShop1", "Areas/InsectNet1",
                         "Areas/Grassland1", "Areas/InsectShop1", "Areas/Ladder1", "Areas/Boat1"]
    base["islandName"] = "Pebble Cove"
    save_level(path, level)
    return removed


# --- island 2: the reed marsh ---------------------------------------------------------------


def second_island():
    path, level = load_level("Level1")
    isle = Layout()
    for name, at, fish in (("FishPond3", [0, 0, 10], 70), ("FishPond4", [12, 0, 16], 70),
                           ("FishPond5", [-7, 0, 21], 60)):
        isle.add(pond(name, at, fish), pond_rect(at))
    market(isle, 2, 20)
    at = [-12, 0, 6]
    isle.add(grassland("Grassland3", at, 60), grass_rect(at))
    at, yaw = at_shore(40.0, 39.0)
    isle.add(boat("Boat2", at, 200, yaw, ship_side=-1), boat_footprint(at, yaw, -1))

    marsh = []
    lagoon_spots = ((-22, -20, 3.2), (24, -12, 2.6), (-26, 12, 2.2), (6, -22, 2.4))
    for i, (x, z, r) in enumerate(lagoon_spots):
        clump = [reeds(f"Reeds{j + 1}", [round(math.cos(j * 1.9 + i) * (r + 0.2), 3), 0,
                                          round(math.sin(j * 1.9 + i) * (r + 0.2), 3)],
                       yaw=j * 47, count=4 + j % 2)
                 for j in range(4)]
        # The mud shows only as a band round the water: its middle is a hole under it.
        mud = part("Mud", [0, 0.01, 0], [2 * r + 0.8, 0.06, 2 * r + 0.8], "cylinder",
                   [0.5, 0.45, 0.32])
        make_ring(mud["components"][0], 2 * r + 0.8, 2 * r)
        marsh.append(group(f"Lagoon{i + 1}", [x, 0, z], [
            part("Water", [0, 0.04, 0], [2 * r, 0.1, 2 * r], "cylinder", [0.3, 0.62, 0.82]),
            mud,
        ] + clump))
        isle.footprints.append(square([x, 0, z], (r + 0.5, r + 0.5)))
    # Reeds at the pond sides, clear of the triggers.
    for i, (x, z) in enumerate(((4.4, 12.6), (-4.3, 7.6), (16.3, 13.8), (8.0, 18.8),
                                (-11.4, 23.0), (-2.6, 18.6))):
        marsh.append(reeds(f"PondReeds{i + 1}", [x, 0, z], yaw=i * 61))
    level_base(level)["islandName"] = "Reed Marsh"
    return finish_island(path, level, isle, [{"name": "Marsh", "children": marsh}],
                         wall_radius=39.0)


# --- island 3: the butterfly meadow --------------------------------------------------------


def flower_bed(name, pos, yaw=0, count=7):
    """A round bed of flowers on stalks, for the meadow's look."""
    colours = [[0.98, 0.45, 0.6], [0.98, 0.88, 0.3], [0.7, 0.5, 0.98], [1.0, 1.0, 1.0],
               [0.98, 0.6, 0.2]]
    out = [part("Bed", [0, 0.03, 0], [2.4, 0.06, 2.4], "cylinder", [0.4, 0.7, 0.28])]
    for i in range(count):
        a = i * 2.39
        r = 0.3 + 0.15 * (i % 5)
        x, z = round(r * math.cos(a), 3), round(r * math.sin(a), 3)
        h = 0.35 + 0.08 * (i % 3)
        out.append(part(f"Stalk{i + 1}", [x, h / 2, z], [0.05, h, 0.05], "cylinder",
                        [0.35, 0.62, 0.25]))
        out.append(part(f"Bloom{i + 1}", [x, h + 0.06, z], [0.26, 0.14, 0.26], "sphere",
                        colours[(i + len(name)) % len(colours)]))
    return group(name, pos, out, rot=[0, yaw, 0])


def grass_patches(spots, color):
    """Low discs of grass over the sand, `spots` as (x, z, diameter)."""
    return [part(f"Grass{i + 1}", [x, -0.1, z], [d, 0.3, d], "cylinder", color)
            for i, (x, z, d) in enumerate(spots)]


def third_island():
    path, level = load_level("Level2")
    isle = Layout()
    at = [0, 0, 10]
    isle.add(pond("FishPond6", at, 60), pond_rect(at))
    for name, at, insects in (("Grassland4", [-12, 0, 6], 70), ("Grassland5", [12, 0, 14], 70),
                              ("Grassland6", [-5, 0, 21], 70)):
        isle.add(grassland(name, at, insects), grass_rect(at))
    market(isle, 3, 25)
    at, yaw = at_shore(-140.0, 39.0)
    isle.add(boat("Boat3", at, 200, yaw), boat_footprint(at, yaw, 1))

    # Flower beds between the grasslands and along the paths, clear of every area.
    meadow = [flower_bed(f"Bed{i + 1}", [x, 0, z], yaw=i * 53)
              for i, (x, z) in enumerate(((-18, 14), (5, 19), (19, 22), (-20, -2), (4, -9),
                                          (22, 8), (-14, 26), (-2, -18), (14, -14), (-24, 8)))]
    level_base(level)["islandName"] = "Butterfly Meadow"
    return finish_island(path, level, isle, [{"name": "Meadow", "children": meadow}],
                         wall_radius=39.0)


# --- island 4: the cliff terraces -----------------------------------------------------------

LOW_TERRACE = Plateau(center=(-12, 21), size=(16, 12), height=4.0, name="Plateau1")
HIGH_TERRACE = Plateau(center=(13, 23), size=(16, 12), height=6.0, name="Plateau2")


def fourth_island():
    path, level = load_level("Level3", ground=84)
    isle = Layout()
    market(isle, 4, 20)
    for name, at in (("Grassland7", [-16, 0, 4]), ("Grassland8", [2, 0, -17])):
        isle.add(grassland(name, at, 70), grass_rect(at))
    for name, terrace, price, pond_name in (("Ladder3", LOW_TERRACE, 30, "FishPond7"),
                                            ("Ladder4", HIGH_TERRACE, 50, "FishPond8")):
        x = terrace.center[0]
        isle.add(ladder(name, terrace, x, price, leads_to=(pond_name,)), terrace.rect(margin=0.6),
                 square([x, 0, terrace.south - 1.2], (1.4, 1.4)))
        isle.add(pond(pond_name, [x, terrace.height, terrace.center[1] + 1.5], 70))
    at, yaw = at_shore(150.0, 40.0)
    isle.add(boat("Boat4", at, 150, yaw, ship_side=-1), boat_footprint(at, yaw, -1))

    def terrace_rocks(terrace, spots):
        return [boulder(f"Rock{i + 1}", [terrace.center[0] + dx, terrace.height,
                                        terrace.center[1] + dz], [1.2, 0.8, 1.0], yaw=i * 41)
                for i, (dx, dz) in enumerate(spots)]

    low = LOW_TERRACE.node(terrace_rocks(LOW_TERRACE, ((-6.5, 4.5), (6.5, -4.5), (6.3, 4.6))))
    high = HIGH_TERRACE.node(terrace_rocks(HIGH_TERRACE, ((-6.5, 4.5), (6.5, 4.4), (-6.4, -4.6))))
    # Fallen stones at the cliff feet and out along the shore.
    cliffs = [boulder(f"Stone{i + 1}", [x, 0, z], [1.6, 1.1, 1.3], yaw=i * 67)
              for i, (x, z) in enumerate(((-22, 15), (23, 18), (-1, 25), (-26, -8), (24, -10),
                                          (-14, -24), (12, -27), (28, 6)))]
    # Dry grass below the terraces, the sand left bare round the shore.
    cliffs += grass_patches(((0, 8, 60), (-18, -10, 22), (18, -12, 20)), [0.62, 0.78, 0.4])
    level_base(level)["islandName"] = "Cliff Terraces"
    return finish_island(path, level, isle, [low, high, {"name": "Cliffs", "children": cliffs}],
                         wall_radius=40.0)


# --- island 5: lighthouse point -------------------------------------------------------------

WEST_HEIGHTS = Plateau(center=(-11, 24), size=(14, 12), height=4.0, name="Plateau1")
LIGHTHOUSE_HEIGHTS = Plateau(center=(12, 25), size=(16, 12), height=7.0, name="Plateau2")


def lighthouse(name, pos):
    """A striped tower with a lit lamp room, solid where it stands."""
    red, white = [0.85, 0.22, 0.2], [0.97, 0.96, 0.92]
    tower = []
    for i in range(5):
        tower.append(part(f"Band{i + 1}", [0, 0.9 + i * 1.8, 0], [2.4 - i * 0.2, 1.8, 2.4 - i * 0.2],
                          "cylinder", red if i % 2 else white, shadow=True))
    tower[0]["components"].append(solid())
    return group(name, pos, tower + [
        part("Gallery", [0, 9.1, 0], [2.4, 0.2, 2.4], "cylinder", [0.3, 0.3, 0.32]),
        part("Lamp", [0, 9.9, 0], [1.2, 1.4, 1.2], "cylinder", [1.0, 0.92, 0.55]),
        part("Roof", [0, 11.1, 0], [1.6, 1.1, 1.6], "cone", red),
        part("Door", [0, 0.7, -1.17], [0.7, 1.3, 0.1], "box", DARK_WOOD),
    ])


def fifth_island():
    path, level = load_level("Level4", ground=88)
    isle = Layout()
    market(isle, 5, 25)
    for name, at, fish in (("FishPond9", [0, 0, 11], 70), ("FishPond10", [-15, 0, 5], 70)):
        isle.add(pond(name, at, fish), pond_rect(at))
    # Each height: its ladder, a grassland and the chest the ladder shows once paid, placed
    # from the middle of the top.
    heights = ((WEST_HEIGHTS, "Ladder5", 50, "Grassland9", 60, (-2, 1), "ChestC5", 60, (5, 3)),
               (LIGHTHOUSE_HEIGHTS, "Ladder6", 70, "Grassland10", 60, (-3, 1), "ChestD5", 80,
                (4.5, -3)))
    for terrace, name, price, meadow, insects, meadow_at, chest_name, coin, chest_at in heights:
        (x, z), h = terrace.center, terrace.height
        isle.add(ladder(name, terrace, x, price, chest=f"Areas/{chest_name}", leads_to=(meadow,)),
                 terrace.rect(margin=0.6), square([x, 0, terrace.south - 1.2], (1.4, 1.4)))
        isle.add(grassland(meadow, [x + meadow_at[0], h, z + meadow_at[1]], insects))
        isle.add(chest(chest_name, [x + chest_at[0], h, z + chest_at[1]], coin, 5, 0, "Areas"))
    at, yaw = at_shore(-120.0, 42.0)
    isle.add(boat("Boat5", at, 200, yaw), boat_footprint(at, yaw, 1))

    west = WEST_HEIGHTS.node([boulder("Rock1", [-17, 4, 19.5], [1.1, 0.8, 0.9], yaw=20)])
    high = LIGHTHOUSE_HEIGHTS.node([lighthouse("Lighthouse", [17, 7, 28]),
                                    boulder("Rock1", [5.2, 7, 20.2], [1.2, 0.8, 1.0], yaw=60)])
    point = [palm(f"Palm{i + 1}", [x, 0, z], yaw=i * 73, height=0.9 + 0.05 * (i % 3))
             for i, (x, z) in enumerate(((-27, 14), (26, 12), (-24, -14), (6, -30), (30, -8)))]
    point += [boulder(f"Rock{i + 1}", [x, 0, z], [1.4, 0.9, 1.2], yaw=i * 51)
              for i, (x, z) in enumerate(((-3, 24), (27, 20), (-18, -24), (20, -26)))]
    # A windswept point: grass in patches, sand between them.
    point += grass_patches(((-12, 2, 26), (10, 6, 22), (0, -16, 24), (22, -8, 14)),
                           [0.55, 0.8, 0.38])
    level_base(level)["islandName"] = "Lighthouse Point"
    return finish_island(path, level, isle, [west, high, {"name": "Point", "children": point}],
                         wall_radius=42.0)


def build_islands():
    for name, build in (("Level0", first_island), ("Level1", second_island),
                        ("Level2", third_island), ("Level3", fourth_island),
                        ("Level4", fifth_island)):
        removed = build()
        if removed:
            print(f"{name}: scenery cleared from areas: {', '.join(removed)}")
