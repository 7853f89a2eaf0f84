#!/usr/bin/env python3
"""Writes the game scene's player and interface, the status panel, the props, and the catch
areas of the first island into content/. The island scenery already in Level0.json stays;
only its "Areas" and "Walls" children are written anew, so the script can run again."""

import json
import math
import pathlib

import unlock_area_panel

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"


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


# --- the two character models ---------------------------------------------------------

def limb(name, pos, length, width, color, end_color):
    return group(name, pos, [
        part("Mesh", [0, -length, 0], [width, length, width], "capsule", color),
        part("End", [0, -length * 1.82, 0.03], [width * 1.05, width * 0.8, width * 1.3],
             "sphere", end_color),
    ])


def model(name, shirt, trousers, skin, hair, long_hair):
    head = [
        part("Face", [0, 0, 0], [0.6, 0.58, 0.58], "sphere", skin),
        part("Hair", [0, 0.12, -0.04], [0.63, 0.42, 0.6], "sphere", hair),
        part("EyeL", [-0.12, 0.02, 0.27], [0.08, 0.1, 0.05], "sphere", [0.1, 0.1, 0.12]),
        part("EyeR", [0.12, 0.02, 0.27], [0.08, 0.1, 0.05], "sphere", [0.1, 0.1, 0.12]),
    ]
    if long_hair:
        head.append(part("Ponytail", [0, -0.05, -0.3], [0.3, 0.5, 0.26], "sphere", hair))
    body_scale = [0.58, 0.36, 0.44] if long_hair else [0.62, 0.36, 0.46]
    return {
        "name": name,
        "components": [{"type": "AnimationPlayer", "defaultClip": "idle",
                        "clips": ["idle", "run", "womanRun", "fishing", "Insecring",
                                  "climb", "climb2"]}],
        "children": [
            part("Body", [0, 1.05, 0], body_scale, "capsule", shirt, shadow=True),
            group("Head", [0, 1.72, 0], head),
            limb("ArmL", [-0.4, 1.3, 0], 0.3, 0.18, shirt, skin),
            limb("ArmR", [0.4, 1.3, 0], 0.3, 0.18, shirt, skin),
            limb("LegL", [-0.15, 0.62, 0], 0.3, 0.22, trousers, [0.3, 0.22, 0.18]),
            limb("LegR", [0.15, 0.62, 0], 0.3, 0.22, trousers, [0.3, 0.22, 0.18]),
        ],
    }


def player():
    # The male model's player sits on a holder that stays active: showing the female model
    # deactivates "Man", and the catch event rides on the male player, so it must keep
    # playing whichever model is shown.
    man_parts = model("Man", [0.95, 0.42, 0.36], [0.24, 0.42, 0.75], [0.98, 0.8, 0.64],
                      [0.36, 0.22, 0.12], False)
    man = {"name": "Male", "components": man_parts.pop("components"), "children": [man_parts]}
    woman = model("Woman", [0.98, 0.62, 0.78], [0.42, 0.3, 0.62], [0.98, 0.82, 0.68],
                  [0.55, 0.3, 0.12], True)
    rod = {
        "name": "FishingRod", "active": False,
        "transform": {"position": [0.42, 1.05, 0.25]},
        "components": [{"type": "ParameterAnimator", "parameter": "isFishing",
                        "raisedRotation": [-40, 0, 0], "raiseTime": 0.3}],
        "children": [
            part("Pole", [0, 0.5, 0.55], [0.05, 0.8, 0.05], "cylinder", [0.45, 0.3, 0.15],
                 rot=[55, 0, 0]),
            part("Reel", [0, 0.05, 0.08], [0.12, 0.12, 0.12], "sphere", [0.3, 0.3, 0.32]),
        ],
    }
    pocket = {
        "name": "FishPocket",
        "transform": {"position": [0.38, 0.95, -0.05]},
        "components": [{"type": "FishPocket"}],
        "children": [
            part("Creel", [0, 0, 0], [0.32, 0.3, 0.24], "box", [0.72, 0.55, 0.3]),
            part("Lid", [0, 0.17, 0], [0.34, 0.05, 0.26], "box", [0.6, 0.42, 0.22]),
            {"name": "Pos", "transform": {"position": [0, 0.2, 0]}},
        ],
    }
    net = {
        "name": "InsectNet",
        "transform": {"position": [-0.42, 1.1, 0.2]},
        "components": [{"type": "InsectNet"}],
        "children": [
            {"name": "Position", "transform": {"position": [0, 0.6, 0.5]}},
            group("BugnetGO", [0, 0, 0], [
                part("Handle", [0, 0.45, 0.35], [0.04, 0.6, 0.04], "cylinder",
                     [0.55, 0.38, 0.2], rot=[40, 0, 0]),
                part("Hoop", [0, 0.92, 0.78], [0.42, 0.06, 0.42], "cylinder",
                     [0.92, 0.92, 0.96], rot=[40, 0, 0]),
            ], active=False),
        ],
    }
    backpack = {
        "name": "BackPack",
        "transform": {"position": [0, 1.0, -0.34]},
        "components": [{"type": "BackPack", "backCapacity": [1, 4, 1],
                        "transFish": "Player/BackPack/FishStack",
                        "transInsect": "Player/BackPack/InsectStack",
                        "fishCount": 5, "insectCount": 5}],
        "children": [
            part("Frame", [0, 0.1, 0.05], [0.5, 0.08, 0.12], "box", [0.5, 0.32, 0.18]),
            {"name": "FishStack"},
            {"name": "InsectStack"},
        ],
    }
    # The guide arrow hovers above the head and turns its +z towards the goal; the shaft and
    # the cone's tip lie along +z, about 1.2 units in all.
    arrow_color = [1.0, 0.76, 0.12]
    arrow = {
        "name": "ArrowParent", "active": False,
        "transform": {"position": [0, 4.35, 0]},
        "components": [{"type": "TurnTowardsPoint"},
                       {"type": "Arrow", "toPosition": "Player/ArrowParent",
                        "characterCtr": "Player", "closedDis": 10}],
        "children": [group("Arrows", [0, 0, 0], [
            part("Shaft", [0, 0, -0.275], [0.22, 0.22, 0.65], "box", arrow_color),
            part("Head", [0, 0, 0.3], [0.62, 0.6, 0.62], "cone", arrow_color, rot=[90, 0, 0]),
        ])],
    }
    return {
        "name": "Player",
        "tag": "Player",
        "transform": {"position": [0, 0.05, 0]},
        "components": [
            {"type": "RigidBody", "mass": 1, "freezeRotation": True},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "WalkerInput", "deadZone": 0.2, "joystick": "UIRootJoystick/Joystick"},
            {"type": "WalkerMover"},
            {"type": "Walker", "walkSpeed": 7, "gravity": 30, "slideGravity": 5},
            {"type": "TurnToWalkDirection", "model": "Player/ModelRoot", "turnSpeed": 720},
            {"type": "CharacterCtr",
             "characterCamera": "CharacterCamera", "characterCamera2": "ShowcaseCamera",
             "camreaPos": "Player/CameraPos", "fishPocket": "Player/FishPocket",
             "insectNet": "Player/InsectNet", "backPack": "Player/BackPack",
             "fishingrod": "Player/ModelRoot/FishingRod",
             "moveJoystick": "UIRootJoystick/Joystick",
             "man": "Player/ModelRoot/Male/Man", "woman": "Player/ModelRoot/Woman",
             "coinPoint": "Player/CoinPoint", "isWoman": False},
            {"type": "CharacterAnimatorCtr",
             "animationPlayers": ["Player/ModelRoot/Male", "Player/ModelRoot/Woman"],
             "characterCtr": "Player"},
        ],
        "children": [
            {"name": "ModelRoot", "children": [man, woman, rod]},
            pocket, net, backpack,
            {"name": "CoinPoint", "transform": {"position": [0, 2.2, 0]}},
            {"name": "CameraPos", "transform": {"position": [0, 24, -19]}},
            arrow,
        ],
    }


# --- interface -------------------------------------------------------------------------

def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def image(color, radius=0, target=True):
    c = {"type": "UIImage", "color": color, "cornerRadius": radius}
    if not target:
        c["raycastTarget"] = False
    return c


def text(value, size, color=(0.15, 0.17, 0.22, 1), target=False):
    return {"type": "UIText", "text": value, "fontSize": size, "color": list(color),
            "raycastTarget": target}


def counter(name, x, icon_color, icon_mesh_color):
    return {
        "name": name,
        "rect": rect((0.5, 1), (0.5, 1), (x, -110), (300, 120)),
        "components": [image([1, 1, 1, 0.92], 60, target=False)],
        "children": [
            {"name": "Icon", "rect": rect((0, 0.5), (0, 0.5), (70, 0), (84, 84)),
             "components": [image(icon_color, 42, target=False)]},
            {"name": "Text", "rect": rect((0, 0), (1, 1), (50, 0), (-110, 0)),
             "components": [text("0", 64)]},
        ],
    }


def status_panel():
    return {
        "name": "CharacterDataPanel",
        "rect": rect((0, 0), (1, 1)),
        "components": [{"type": "CharacterDataPanel",
                        "txtFishCount": "FishBox/Text", "txtInsectCount": "InsectBox/Text",
                        "txtCoin": "CoinBox/Text", "levelName": "LevelName",
                        "isUIRootJoystick": False}],
        "children": [
            counter("FishBox", -340, [0.3, 0.62, 0.95, 1], None),
            counter("InsectBox", 0, [0.55, 0.82, 0.3, 1], None),
            counter("CoinBox", 340, [1.0, 0.78, 0.2, 1], None),
            {"name": "LevelName", "rect": rect((0.5, 1), (0.5, 1), (0, -230), (600, 80)),
             "components": [text("ISLAND 1", 52, (1, 1, 1, 1))]},
            {"name": "ChangeModel", "rect": rect((1, 1), (1, 1), (-110, -330), (150, 150)),
             "components": [image([1, 1, 1, 0.92], 75),
                            {"type": "UIButton", "interactable": True,
                             "onClick": [{"target": ".", "component": "CharacterDataPanel",
                                          "method": "OnClick"}]}],
             "children": [{"name": "Label", "rect": rect((0, 0), (1, 1)),
                           "components": [text("Swap", 40)]}]},
        ],
    }


def interface_roots():
    ui_root = {"name": "UIRoot", "tag": "UIRoot",
               "components": [{"type": "Canvas", "referenceResolution": [1080, 1920],
                               "matchWidthOrHeight": 0.5, "sortOrder": 1}]}
    joystick_root = {
        "name": "UIRootJoystick", "tag": "UIRootJoystick",
        "components": [{"type": "Canvas", "referenceResolution": [1080, 1920],
                        "matchWidthOrHeight": 0.5, "sortOrder": 0}],
        "children": [{
            "name": "Joystick",
            "rect": rect((0, 0), (1, 1)),
            "components": [{"type": "Joystick", "radius": 130}],
            "children": [{
                "name": "Base", "rect": rect((0, 0), (0, 0), (0, 0), (300, 300)),
                "components": [image([1, 1, 1, 0.35], 150, target=False)],
                "children": [{"name": "Handle", "rect": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (130, 130)),
                              "components": [image([1, 1, 1, 0.8], 65, target=False)]}],
            }],
        }],
    }
    return ui_root, joystick_root


def cameras():
    follow = {"name": "CharacterCamera", "tag": "MainCamera",
              "transform": {"position": [0, 24, -19], "rotation": [50, 0, 0]},
              "components": [{"type": "Camera", "fieldOfView": 55},
                             {"type": "CameraFollow", "target": "Player", "followSpeed": 6}]}
    showcase = {"name": "ShowcaseCamera", "active": False,
                "transform": {"position": [0, 24, -19], "rotation": [50, 0, 0]},
                "components": [{"type": "Camera", "fieldOfView": 55}]}
    return follow, showcase


def game_scene():
    ui_root, joystick_root = interface_roots()
    follow, showcase = cameras()
    return {
        "name": "Game",
        "roots": [
            {"name": "Managers",
             "components": [{"type": "SaveMgr"},
                            {"type": "LevelsMgr", "startLevel": 0,
                             "levelsGo": ["Levels/Level0", "Levels/Level1", "Levels/Level2"]}]},
            {"name": "Levels"},
            ui_root,
            joystick_root,
            # Before the player: the status panel opens here and hears what the character
            # and its carriers report when they start.
            {"name": "GameStart", "components": [{"type": "GameStart"}]},
            player(),
            follow,
            showcase,
        ],
    }


# --- props -----------------------------------------------------------------------------

def props():
    fish = lambda name, body, fin: {
        "name": name,
        "children": [
            part("Body", [0, 0, 0], [0.22, 0.3, 0.55], "sphere", body, shadow=True),
            part("Tail", [0, 0, -0.32], [0.04, 0.24, 0.18], "box", fin),
            part("Eye", [0.08, 0.05, 0.18], [0.05, 0.05, 0.05], "sphere", [0.05, 0.05, 0.08]),
        ],
    }
    insect = {
        "name": "Insect",
        "children": [
            part("Body", [0, 0, 0], [0.08, 0.08, 0.3], "capsule", [0.25, 0.18, 0.1], rot=[90, 0, 0],
                 shadow=True),
            part("WingL", [-0.16, 0.02, 0], [0.28, 0.02, 0.24], "sphere", [0.98, 0.6, 0.2],
                 rot=[0, 0, 20]),
            part("WingR", [0.16, 0.02, 0], [0.28, 0.02, 0.24], "sphere", [0.98, 0.6, 0.2],
                 rot=[0, 0, -20]),
        ],
    }
    def jar(name, inside):
        return {"name": name, "children": [
            part("Glass", [0, 0.1, 0], [0.2, 0.2, 0.2], "cylinder", [0.78, 0.92, 1.0], shadow=True),
            part("Inside", [0, 0.08, 0], [0.13, 0.12, 0.13], "sphere", inside),
            part("Cap", [0, 0.22, 0], [0.21, 0.04, 0.21], "cylinder", [0.55, 0.36, 0.2]),
        ]}
    money = {"name": "Money", "children": [
        part("Coin", [0, 0, 0], [0.5, 0.08, 0.5], "cylinder", [1.0, 0.8, 0.15], rot=[90, 0, 0],
             shadow=True)]}
    return {
        "Fish": fish("Fish", [0.36, 0.62, 0.95], [0.28, 0.5, 0.85]),
        "Insect": insect,
        "GlassFish": jar("GlassFish", [0.36, 0.62, 0.95]),
        "GlassInsect": jar("GlassInsect", [0.98, 0.6, 0.2]),
        "Money": money,
    }


# --- first island: catch areas and shops -----------------------------------------------

def label(name, pos, value, color, size=2.4):
    return {"name": name, "transform": {"position": pos},
            "components": [{"type": "TextLabel3D", "text": value, "color": color,
                            "fontSize": size}]}


def trigger(size, center=(0, 1, 0)):
    return {"type": "BoxCollider", "isTrigger": True, "size": list(size), "center": list(center)}


def pond(name, pos, fish_count, radius=3.0):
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
                        "initFishCount": fish_count, "textMesh": f"Areas/{name}/Label",
                        "effect": f"Areas/{name}/Effect"}],
        "children": [
            {"name": "Water", "children": water},
            {"name": "Rim", "children": rim},
            label("Label", [0, 3.2, 0], str(fish_count), [1, 1, 1, 1]),
            {"name": "Effect", "active": False, "children": [
                part("Splash", [0, 0.2, 0], [1.2, 0.2, 1.2], "cylinder", [0.85, 0.95, 1.0])]},
        ],
    }


def grassland(name, pos, insect_count):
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
    return {
        "name": name, "tag": "Area", "transform": {"position": pos},
        "components": [trigger([8, 2, 8]),
                       {"type": "GrasslandArea", "areaType": 4,
                        "insectCount": insect_count, "textMesh": f"Areas/{name}/Label"}],
        "children": [
            part("Meadow", [0, 0.1, 0], [7.5, 0.08, 7.5], "cylinder", [0.45, 0.78, 0.3]),
            {"name": "Flowers", "children": flowers},
            {"name": "Butterfly", "children": butterflies},
            label("Label", [0, 3.2, 0], str(insect_count), [1, 1, 1, 1]),
        ],
    }


def shop(root_name, collider_name, area_type, pos, price_field, price, roof_color, goods_color,
         rot_y):
    ring = lambda name, color, active: {
        "name": name, "active": active, "transform": {"position": [0, 0.1, 0]},
        "children": [part("Ring", [0, 0, 0], [4.6, 0.04, 4.6], "cylinder", color)]}
    stall = group("Stall", [0, 0, 3.6], [
        part("Counter", [0, 0.55, 0], [3.6, 1.1, 1.2], "box", [0.72, 0.5, 0.3]),
        part("Goods", [0, 1.25, 0], [3.0, 0.3, 0.8], "box", goods_color),
        part("PostL", [-1.7, 1.5, 0.4], [0.18, 3.0, 0.18], "box", [0.55, 0.36, 0.2]),
        part("PostR", [1.7, 1.5, 0.4], [0.18, 3.0, 0.18], "box", [0.55, 0.36, 0.2]),
        part("Roof", [0, 3.1, 0.2], [4.2, 0.35, 2.0], "box", roof_color, rot=[-12, 0, 0]),
    ])
    boat = {"name": "Boat", "active": False, "transform": {"position": [3.4, 0, 1.2], "scale": [0, 0, 0]},
            "children": [part("Hull", [0, 0.35, 0], [1.0, 0.5, 2.2], "box", [0.85, 0.55, 0.3]),
                         part("Mast", [0, 1.2, 0], [0.08, 1.6, 0.08], "cylinder", [0.5, 0.35, 0.2]),
                         part("Sail", [0, 1.3, 0.05], [0.05, 1.2, 0.9], "box", [0.98, 0.98, 0.95])]}
    area = {"name": collider_name, "tag": "Area",
            "components": [trigger([5, 2, 5]),
                           {"type": collider_name.replace("Collider", "Area"), "areaType": area_type,
                            price_field: price, "textUnLock": f"Areas/{root_name}/Label",
                            "boat": f"Areas/{root_name}/Boat",
                            "unlockCir": f"Areas/{root_name}/UnlockCir",
                            "lockCir": f"Areas/{root_name}/LockCir",
                            "chest": f"Areas/{root_name}/ChestSlot",
                            "boatScale": 1.0,
                            "boatCurve": [[0, 0, 0, 3], [0.6, 1.15, 0, 0], [1, 1, 0, 0]]}]}
    return {
        "name": root_name, "transform": {"position": pos, "rotation": [0, rot_y, 0]},
        "children": [
            area, stall, boat,
            ring("LockCir", [0.9, 0.35, 0.3], True),
            ring("UnlockCir", [0.35, 0.85, 0.4], False),
            label("Label", [0, 3.0, 0], str(price), [1, 1, 1, 1]),
            {"name": "ChestSlot", "active": False, "transform": {"position": [-3.2, 0, 1.5]}},
        ],
    }


def walls(radius=35.0, count=16):
    out = []
    for i in range(count):
        a = i * 2 * math.pi / count
        out.append({"name": f"Wall{i + 1}",
                    "transform": {"position": [math.cos(a) * radius, 2, math.sin(a) * radius],
                                  "rotation": [0, -math.degrees(a), 0]},
                    "components": [{"type": "BoxCollider", "size": [2, 6, 2 * radius * math.tan(math.pi / count) + 1]}]})
    return out


def first_island():
    path = ROOT / "Resources/Levels/Level0.json"
    level = json.loads(path.read_text())
    level["children"] = [c for c in level["children"] if c["name"] not in ("Areas", "Walls")]
    for c in level["children"]:
        if c["name"] == "Ground":
            c["components"] = [x for x in c["components"] if x["type"] != "BoxCollider"]
            c["components"].append({"type": "BoxCollider", "size": [1, 1, 1]})
    areas = [
        pond("FishPond1", [0, 0, 9], 60),
        grassland("Grassland1", [-8, 0, 5], 40),
        shop("FishShop1", "SellFishCollider", 1, [6, 0, -1], "unLockFishAmount", 10,
             [0.3, 0.55, 0.95], [0.36, 0.62, 0.95], 0),
        shop("InsectShop1", "SellInsectCollider", 2, [-5, 0, -7], "unLockInsectAmount", 10,
             [0.95, 0.55, 0.25], [0.98, 0.6, 0.2], 0),
    ]
    level["children"].append({"name": "Areas", "children": areas})
    level["children"].append({"name": "Walls", "children": walls()})
    base = next(c for c in level["components"] if c["type"] == "LevelBase")
    base["areaBases"] = ["Areas/FishPond1", "Areas/Grassland1",
                         "Areas/FishShop1/SellFishCollider", "Areas/InsectShop1/SellInsectCollider"]
    path.write_text(json.dumps(level, indent=1) + "\n")


def write(rel, data):
    path = ROOT / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main():
    import ui_panels

    write("Scenes/1-Game.json", game_scene())
    write("Resources/Prefabs/UI/CharacterDataPanel.json", status_panel())
    ui_panels.write_panels()
    write("Resources/Prefabs/UI/UnlockAreaPanel.json", unlock_area_panel.panel(rect, image, text))
    for name, data in props().items():
        write(f"Resources/Prefabs/Prop/{name}.json", data)
    first_island()


if __name__ == "__main__":
    main()
