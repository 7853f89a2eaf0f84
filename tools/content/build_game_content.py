#!/usr/bin/env python3
"""Writes the game scene's player and interface, the status panel and the props into content/,
then the islands' areas (islands.py). The island scenery already in the level templates stays,
so the script can run again."""

import argparse
import json
import pathlib
import sys

import output
import unlock_area_panel
from islands import build_islands
from shapes import group, part

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"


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
    # On the model's back, turning with it: under the unturned player the pile of jars would
    # always trail south, out in front of a character walking that way and through whatever
    # it walks up to (the back of a stall, coming down from a plateau).
    backpack = {
        "name": "BackPack",
        "transform": {"position": [0, 1.0, -0.34]},
        "components": [{"type": "BackPack", "backCapacity": [1, 4, 1],
                        "transFish": "Player/ModelRoot/BackPack/FishStack",
                        "transInsect": "Player/ModelRoot/BackPack/InsectStack",
                        "fishCount": 1, "insectCount": 1}],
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
            # Big enough to read from the follow camera, far above the character.
            part("Shaft", [0, 0, -0.5], [0.4, 0.36, 1.2], "box", arrow_color),
            part("Head", [0, 0, 0.55], [1.1, 1.05, 1.1], "cone", arrow_color, rot=[90, 0, 0]),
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
             "insectNet": "Player/InsectNet", "backPack": "Player/ModelRoot/BackPack",
             "fishingrod": "Player/ModelRoot/FishingRod",
             "moveJoystick": "UIRootJoystick/Joystick",
             "man": "Player/ModelRoot/Male/Man", "woman": "Player/ModelRoot/Woman",
             "coinPoint": "Player/CoinPoint", "isWoman": False},
            {"type": "CharacterAnimatorCtr",
             "animationPlayers": ["Player/ModelRoot/Male", "Player/ModelRoot/Woman"],
             "characterCtr": "Player"},
            # The price of the area the character stands in thins out over it, not hiding it.
            {"type": "LabelShield", "minAlpha": 0.25, "fadeBand": 0.015,
             "size": [1.1, 2.1, 1.1], "center": [0, 1.05, 0]},
        ],
        "children": [
            # After the pocket and the net: all three tell the status panel what they hold as
            # they start, and the backpack, which carries at the start, has the last word.
            pocket, net,
            {"name": "ModelRoot", "children": [man, woman, rod, backpack]},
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


# World labels fade out before they reach what carries this: the counters, the caption, the
# buttons of the top band.
SHIELD = {"type": "LabelShield", "minAlpha": 0, "fadeBand": 0.03}
# The caption's backing: dark enough that its white letters keep a 4.5:1 contrast even over
# the brightest sand.
CAPTION_BACKING = [0.05, 0.1, 0.2, 0.85]


def counter(name, column, sprite):
    """One of the three counters across the top: it takes a third of the screen's width, less
    the margins, so that the row fits a narrow phone as well as the 1080-wide layout."""
    margin, gap = 0.035, 0.03
    width = (1 - 2 * margin - 2 * gap) / 3
    left = margin + column * (width + gap)
    return {
        "name": name,
        "rect": rect((round(left, 4), 1), (round(left + width, 4), 1), (0, -110), (0, 120)),
        "components": [image([1, 1, 1, 0.92], 60, target=False), SHIELD],
        "children": [
            {"name": "Icon", "rect": rect((0, 0.5), (0, 0.5), (66, 0), (92, 92)),
             "components": [dict(image([1, 1, 1, 1], target=False), sprite=sprite)]},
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
                        "txtCoin": "CoinBox/Text", "levelName": "LevelName/Text",
                        "levelTitle": "LevelTitle/Text", "carryLabel": "CarryMode/Label",
                        "isUIRootJoystick": False}],
        "children": [
            counter("FishBox", 0, "IconFish"),
            counter("InsectBox", 1, "IconInsect"),
            counter("CoinBox", 2, "IconCoin"),
            # The caption and the island's name under it, each on a dark pill with rimmed
            # letters: they must read over the bright sand as well as over the sea. The name
            # is hidden on an island without one.
            {"name": "LevelName", "rect": rect((0.5, 1), (0.5, 1), (0, -228), (360, 84)),
             "components": [image(CAPTION_BACKING, 42, target=False), SHIELD],
             "children": [{"name": "Text", "rect": rect((0, 0), (1, 1)),
                           "components": [dict(text("ISLAND 1", 52, (1, 1, 1, 1)),
                                               outline=True)]}]},
            {"name": "LevelTitle", "rect": rect((0.5, 1), (0.5, 1), (0, -300), (380, 60)),
             "components": [image(CAPTION_BACKING, 30, target=False), SHIELD],
             "children": [{"name": "Text", "rect": rect((0, 0), (1, 1)),
                           "components": [dict(text("", 36, (1, 1, 1, 1)), outline=True)]}]},
            # Below the caption's block, so that on a narrow phone the name never runs
            # under them.
            {"name": "ChangeModel", "rect": rect((1, 1), (1, 1), (-110, -420), (150, 150)),
             "components": [image([1, 1, 1, 0.92], 75), SHIELD,
                            {"type": "UIButton", "interactable": True,
                             "onClick": [{"target": ".", "component": "CharacterDataPanel",
                                          "method": "OnClick"}]}],
             "children": [{"name": "Label", "rect": rect((0, 0), (1, 1)),
                           "components": [text("Swap", 40)]}]},
            # Beside Swap: switches the carry mode as key A does, and names the mode now.
            {"name": "CarryMode", "rect": rect((1, 1), (1, 1), (-290, -420), (150, 150)),
             "components": [image([1, 1, 1, 0.92], 75), SHIELD,
                            {"type": "UIButton", "interactable": True,
                             "onClick": [{"target": ".", "component": "CharacterDataPanel",
                                          "method": "OnClickCarry"}]}],
             "children": [{"name": "Label", "rect": rect((0, 0), (1, 1)),
                           "components": [text("Jars", 40)]}]},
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
                             "levelsGo": [f"Levels/Level{i}" for i in range(5)]}]},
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


def write(rel, data):
    output.emit(ROOT / rel, json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main():
    import ui_panels

    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail listing the content files that differ from "
                             "what this script writes")
    output.checking = parser.parse_args().check

    write("Scenes/1-Game.json", game_scene())
    write("Resources/Prefabs/UI/CharacterDataPanel.json", status_panel())
    ui_panels.write_panels()
    write("Resources/Prefabs/UI/UnlockAreaPanel.json", unlock_area_panel.panel(rect, image, text))
    for name, data in props().items():
        write(f"Resources/Prefabs/Prop/{name}.json", data)
    build_islands()
    if output.checking and output.stale:
        print("content out of date; run tools/content/build_game_content.py:", file=sys.stderr)
        for path in output.stale:
            print(f"  {path.relative_to(ROOT.parent)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
