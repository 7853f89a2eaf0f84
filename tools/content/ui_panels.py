"""The game's pop-up panels: upgrade, the two boat offers, the black passage cover, and the
main, win and lose panels. Same look as the status panel: rounded white cards, dark readable
text, colour only where a thing can be pressed. Canvas units on the 1080 x 1920 reference."""

from build_game_content import image, rect, text, write

INK = (0.15, 0.17, 0.22, 1)
MUTED = (0.42, 0.45, 0.52, 1)
WHITE = (1, 1, 1, 1)
CARD = [1, 1, 1, 0.96]
ROW = [0.93, 0.95, 0.98, 1]
GREEN = [0.3, 0.75, 0.42, 1]
ORANGE = [0.98, 0.6, 0.25, 1]
GREY = [0.86, 0.88, 0.92, 1]
RED = [0.93, 0.36, 0.36, 1]
FISH = [0.3, 0.62, 0.95, 1]
INSECT = [0.55, 0.82, 0.3, 1]
COIN = [1.0, 0.78, 0.2, 1]

STRETCH = ((0, 0), (1, 1))


def node(name, rect_json, components=(), children=()):
    n = {"name": name, "rect": rect_json, "components": list(components)}
    if children:
        n["children"] = list(children)
    return n


def aligned_text(value, size, color=INK, alignment=None):
    t = text(value, size, color)
    if alignment:
        t["alignment"] = alignment
    return t


def label(name, value, size, color=INK, r=None, alignment=None):
    return node(name, r or rect(*STRETCH), [aligned_text(value, size, color, alignment)])


def disc(name, pos, size, color, anchor=(0.5, 0.5)):
    return node(name, rect(anchor, anchor, pos, (size, size)),
                [dict(image(color, 0, target=False), sprite="Circle")])


def button(name, r, color, component, method, children, radius=60):
    """A pressable pill; the template runs `component.method` of the panel's root on a click.
    Without a component it binds nothing (the panel binds it in code)."""
    press = {"type": "UIButton", "interactable": True}
    if component:
        press["onClick"] = [{"target": ".", "component": component, "method": method}]
    return node(name, r, [image(color, radius), press], children)


def close_button(component, method):
    return button("CloseButton", rect((1, 1), (1, 1), (-70, -70), (110, 110)), GREY,
                  component, method, [label("Label", "×", 70, INK)], radius=55)


def panel_root(name, component, under_joystick, fields=None, backdrop=None, children=()):
    c = {"type": component, "isUIRootJoystick": under_joystick}
    c.update(fields or {})
    comps = [c]
    if backdrop is not None:
        comps.insert(0, image(backdrop, 0))
    return node(name, rect(*STRETCH), comps, children)


# --- upgrade ---------------------------------------------------------------------------

def upgrade_row(name, y, title, icon_color):
    return node(name, rect((0.5, 1), (0.5, 1), (0, y), (860, 220)), [image(ROW, 44, False)], [
        disc("Icon", (100, 0), 130, icon_color, anchor=(0, 0.5)),
        label("Name", title, 52, INK, rect((0, 0.5), (0, 0.5), (190, 34), (380, 70), (0, 0.5)),
              "MiddleLeft"),
        label("Level", "Level:1", 44, MUTED,
              rect((0, 0.5), (0, 0.5), (190, -36), (380, 60), (0, 0.5)), "MiddleLeft"),
    ])


def price_button(name, y, method):
    return button(name, rect((0.5, 1), (0.5, 1), (290, y), (250, 130)), GREEN,
                  "UpgradePanel", method, [
                      disc("Coin", (-62, 0), 60, COIN),
                      label("Price", "200", 54, WHITE,
                            rect((0.5, 0.5), (0.5, 0.5), (30, 0), (130, 80))),
                  ], radius=65)


def upgrade_panel():
    # A sheet at the bottom of the screen: the character stays in sight above it, and a
    # finger put down beside or above the sheet still walks the character out of the area.
    card = node("Card", rect((0.5, 0), (0.5, 0), (0, 70), (960, 800), (0.5, 0)),
                [image(CARD, 60)], [
                    label("Title", "Upgrade", 80, INK,
                          rect((0.5, 1), (0.5, 1), (0, -90), (600, 100))),
                    label("Hint", "Each level adds to every catch", 36, MUTED,
                          rect((0.5, 1), (0.5, 1), (0, -165), (880, 50))),
                    upgrade_row("FishRow", -340, "Fish pocket", FISH),
                    upgrade_row("NetRow", -590, "Insect net", INSECT),
                    price_button("FishButton", -340, "OnClickUpgradeFishPocket"),
                    price_button("NetButton", -590, "OnClickUpgradeInsectNet"),
                    close_button("UpgradePanel", "OnCloseClick"),
                ])
    return panel_root("UpgradePanel", "UpgradePanel", True,
                      {"txtFishPocketLevel": "Card/FishRow/Level",
                       "txtInsectNetLevel": "Card/NetRow/Level"},
                      children=[card])


# --- boat offers -----------------------------------------------------------------------

def boat_badge():
    # A little sailing boat on a round of sea, half over the card's top edge.
    return disc("Badge", (0, -10), 160, FISH, anchor=(0.5, 1)) | {"children": [
        node("Sail", rect((0.5, 0.5), (0.5, 0.5), (6, 18), (54, 70)), [image(WHITE, 10, False)]),
        node("Mast", rect((0.5, 0.5), (0.5, 0.5), (-26, 14), (8, 80)),
             [image([0.55, 0.36, 0.2, 1], 4, False)]),
        node("Hull", rect((0.5, 0.5), (0.5, 0.5), (0, -38), (110, 30)),
             [image([0.85, 0.55, 0.3, 1], 15, False)]),
    ]}


def offer_panel(component, line, line_size):
    card = node("Card", rect((0.5, 0), (0.5, 0), (0, 70), (960, 560), (0.5, 0)),
                [image(CARD, 60)], [
                    boat_badge(),
                    label("Message", line, line_size, INK,
                          rect((0.5, 1), (0.5, 1), (0, -210), (900, 160))),
                    button("StayButton", rect((0.5, 0), (0.5, 0), (-210, 110), (360, 140)), GREY,
                           component, "OnClickOkay", [label("Label", "Stay", 60, INK)],
                           radius=70),
                    button("GoButton", rect((0.5, 0), (0.5, 0), (210, 110), (360, 140)), GREEN,
                           component, "OnClickGoNext", [label("Label", "Go", 60, WHITE)],
                           radius=70),
                ])
    return panel_root(component, component, True, children=[card])


# --- passage cover ---------------------------------------------------------------------

def black_panel():
    # Transparent until a trip; it never takes a touch, so the player walks on through it
    # once it has faded out.
    return node("BlackPanel", rect(*STRETCH),
                [image([0, 0, 0, 0], 0, target=False),
                 {"type": "BlackPanel", "isUIRootJoystick": False}])


# --- main, win, lose -------------------------------------------------------------------

def finger():
    # A fingertip with its nail; the hint hops it along the bottom of the screen. It is the
    # panel that takes the touch, not the finger.
    skin = [1.0, 0.86, 0.74, 1]
    return node("Finger", rect((0.5, 0), (0.5, 0), (200, 420), (110, 230), (0.5, 1)),
                [dict(image(skin, 0, target=False), sprite="Circle")], [
                    node("Nail", rect((0.5, 1), (0.5, 1), (0, -40), (60, 60)),
                         [dict(image([1, 0.95, 0.92, 1], 0, target=False), sprite="Circle")]),
                ])


def main_panel():
    return panel_root("MainPanel", "MainPanel", False, backdrop=[0.05, 0.1, 0.2, 0.35],
                      children=[
                          node("Hint", rect((0.5, 0), (0.5, 0), (0, 640), (820, 120)),
                               [image([0.05, 0.1, 0.2, 0.6], 60, False)],
                               [label("Label", "Drag anywhere to walk", 60, WHITE)]),
                          finger(),
                      ])


def result_panel(name, component, title, line, button_name, button_label, color, extra=(),
                 fields=None):
    # A medal half over the card's top edge.
    medal = disc("Badge", (0, -10), 180, color, anchor=(0.5, 1)) | {"children": [
        disc("Inner", (0, 0), 110, [1, 1, 1, 0.9]),
        disc("Core", (0, 0), 70, color),
    ]}
    card = node("Card", rect((0.5, 0.5), (0.5, 0.5), (0, 60), (860, 580)), [image(CARD, 60)], [
        medal,
        label("Title", title, 84, INK, rect((0.5, 1), (0.5, 1), (0, -200), (800, 110))),
        label("Message", line, 44, MUTED, rect((0.5, 1), (0.5, 1), (0, -285), (800, 70))),
        *extra,
        # Bound by the panel itself when it opens.
        button(button_name, rect((0.5, 0), (0.5, 0), (0, 120), (520, 150)), color, None, None,
               [label("Label", button_label, 64, WHITE)], radius=75),
    ])
    return panel_root(name, component, False, fields, backdrop=[0.05, 0.1, 0.2, 0.55],
                      children=[card])


def stat_row(name, y, title, value):
    # One line of the journey's figures: what it is on the left, the figure on the right.
    return node(name, rect((0.5, 1), (0.5, 1), (0, y), (720, 76)), [image(ROW, 38, False)], [
        label("Name", title, 42, MUTED, rect((0, 0.5), (0, 0.5), (36, 0), (420, 60), (0, 0.5)),
              "MiddleLeft"),
        label("Value", value, 50, INK, rect((1, 0.5), (1, 0.5), (-36, 0), (280, 60), (1, 0.5)),
              "MiddleRight"),
    ])


def win_panel():
    # The same card ends the journey round the islands: the panel makes it taller and shows
    # the journey's figures between the words and the button.
    stats = node("JourneyStats", rect(*STRETCH), children=[
        stat_row("Time", -380, "Time", "0:00"),
        stat_row("Coins", -466, "Coins earned", "0"),
        stat_row("Islands", -552, "Islands sailed", "0"),
    ]) | {"active": False}
    return result_panel("WinPanel", "WinPanel", "Island cleared!", "On to the next one.",
                        "ButtonNext", "Next", GREEN, extra=[stats], fields={
                            "card": "Card", "txtTitle": "Card/Title",
                            "txtMessage": "Card/Message", "txtButton": "Card/ButtonNext/Label",
                            "journeyStats": "Card/JourneyStats",
                            "txtJourneyTime": "Card/JourneyStats/Time/Value",
                            "txtCoinsEarned": "Card/JourneyStats/Coins/Value",
                            "txtIslandsSailed": "Card/JourneyStats/Islands/Value",
                            "journeyTitle": "Journey complete!",
                            "journeyMessage": "You have sailed round every island.",
                            "journeyButton": "Sail on", "journeyCardHeight": 860})


def panels():
    return {
        "UpgradePanel": upgrade_panel(),
        "GoNextLevelPanel": offer_panel("GoNextLevelPanel", "Sail to the next island?", 56),
        "FreePanel": offer_panel("FreePanel",
                                 "Nothing left to catch here.\nThe boat takes you for free!", 48),
        "BlackPanel": black_panel(),
        "MainPanel": main_panel(),
        "WinPanel": win_panel(),
        "LosePanel": result_panel("LosePanel", "LosePanel", "Out of luck",
                                  "Give this island another go.", "ButtonRestart", "Restart",
                                  ORANGE),
    }


def write_panels():
    for name, data in panels().items():
        write(f"Resources/Prefabs/UI/{name}.json", data)
