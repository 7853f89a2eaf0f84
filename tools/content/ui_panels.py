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


# --- menus: title, pause, settings, the question before a start over ----------------

def menu_button(name, y, color, component, method, caption, ink=WHITE, width=720, height=150):
    return button(name, rect((0.5, 0), (0.5, 0), (0, y), (width, height)), color, component,
                  method, [label("Label", caption, 64, ink)], radius=height // 2)


def title_panel():
    # The island shows through: a light veil, the name high up on a dark band, the buttons
    # low where a thumb reaches. The panel places Play and Settings under Continue, or up in
    # its place on a fresh save.
    cont = button("ContinueButton", rect((0.5, 0), (0.5, 0), (0, 700), (720, 170)), GREEN,
                  "TitlePanel", "OnClickContinue", [
                      label("Label", "Continue", 64, WHITE,
                            rect((0, 0.5), (1, 1), (0, -8), (0, 0))),
                      label("Island", "Island 1", 38, WHITE,
                            rect((0, 0), (1, 0.5), (0, 14), (0, 0))),
                  ], radius=85)
    # The band covers the counters and buttons of the status panel, which mean nothing yet.
    name = node("Name", rect((0, 1), (1, 1), (0, -310), (0, 620)),
                [image([0.06, 0.17, 0.32, 1.0], 0, False),
                 {"type": "LabelShield", "minAlpha": 0, "fadeBand": 0.03}], [
                    label("Title", "Pebblecove", 160, WHITE,
                          rect((0, 0.5), (1, 0.5), (0, 70), (0, 220))),
                    label("Tagline", "Fish, catch, sell and sail", 52, [0.8, 0.9, 1, 1],
                          rect((0, 0.5), (1, 0.5), (0, -90), (0, 80))),
                ])
    return panel_root("TitlePanel", "TitlePanel", False, {
        "continueButton": "ContinueButton", "txtContinueIsland": "ContinueButton/Island",
        "playButton": "PlayButton", "settingsButton": "SettingsButton",
        "firstButtonY": 700, "buttonStep": 190,
    }, backdrop=[0.05, 0.1, 0.2, 0.2], children=[
        name,
        cont,
        menu_button("PlayButton", 510, FISH, "TitlePanel", "OnClickPlay", "Play"),
        menu_button("SettingsButton", 320, GREY, "TitlePanel", "OnClickSettings", "Settings",
                    ink=INK),
    ])


def pause_button_panel():
    # Top left, across from Swap, below the counters; the panel itself takes no touch, so a
    # finger anywhere else still walks.
    bars = [node(f"Bar{i}", rect((0.5, 0.5), (0.5, 0.5), (x, 0), (22, 64)),
                 [image(INK, 6, False)]) for i, x in ((1, -18), (2, 18))]
    pause = button("PauseButton", rect((0, 1), (0, 1), (110, -330), (150, 150)),
                   [1, 1, 1, 0.92], "PauseButtonPanel", "OnClickPause", bars, radius=75)
    # World labels fade out before they reach it, as they do at the counters.
    pause["components"].append({"type": "LabelShield", "minAlpha": 0, "fadeBand": 0.03})
    return node("PauseButtonPanel", rect(*STRETCH),
                [{"type": "PauseButtonPanel", "isUIRootJoystick": False}], [pause])


def menu_card(height, title, children):
    # Opaque: a card opened over another hides it whole.
    return node("Card", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (860, height)), [image(WHITE, 60)],
                [label("Title", title, 84, INK, rect((0.5, 1), (0.5, 1), (0, -110), (800, 110))),
                 *children])


def pause_panel():
    card = menu_card(780, "Paused", [
        menu_button("ResumeButton", 460, GREEN, "PausePanel", "OnClickResume", "Resume"),
        menu_button("SettingsButton", 280, GREY, "PausePanel", "OnClickSettings", "Settings",
                    ink=INK),
        menu_button("StartOverButton", 100, ORANGE, "PausePanel", "OnClickStartOver",
                    "Start over"),
    ])
    return panel_root("PausePanel", "PausePanel", False, backdrop=[0.05, 0.1, 0.2, 0.55],
                      children=[card])


def setting_row(name, y, title, method):
    # The whole row is the switch; the pill on the right says what it is now.
    state = node("State", rect((1, 0.5), (1, 0.5), (-40, 0), (170, 90), (1, 0.5)),
                 [image(GREEN, 45, False)], [label("Label", "On", 48, WHITE)])
    return button(name, rect((0.5, 1), (0.5, 1), (0, y), (760, 150)), ROW, "SettingsPanel",
                  method, [
                      label("Name", title, 54, INK,
                            rect((0, 0.5), (0, 0.5), (44, 0), (480, 80), (0, 0.5)), "MiddleLeft"),
                      state,
                  ], radius=50)


def settings_panel():
    card = menu_card(900, "Settings", [
        setting_row("SoundEffectsButton", -270, "Sound effects", "OnClickSoundEffects"),
        setting_row("MusicButton", -440, "Music", "OnClickMusic"),
        setting_row("VibrationButton", -610, "Vibration", "OnClickVibration"),
        menu_button("BackButton", 80, GREY, "SettingsPanel", "OnClickBack", "Back", ink=INK,
                    width=520, height=140),
    ])
    return panel_root("SettingsPanel", "SettingsPanel", False, {
        "txtSoundEffects": "Card/SoundEffectsButton/State/Label",
        "txtMusic": "Card/MusicButton/State/Label",
        "txtVibration": "Card/VibrationButton/State/Label",
        "imgSoundEffects": "Card/SoundEffectsButton/State",
        "imgMusic": "Card/MusicButton/State",
        "imgVibration": "Card/VibrationButton/State",
    }, backdrop=[0.05, 0.1, 0.2, 0.55], children=[card])


def confirm_panel():
    card = menu_card(560, "Start over?", [
        label("Message", "Your journey is lost; settings are kept.", 38, MUTED,
              rect((0.5, 1), (0.5, 1), (0, -210), (820, 70))),
        button("NoButton", rect((0.5, 0), (0.5, 0), (-200, 110), (340, 140)), GREY,
               "ConfirmPanel", "OnClickNo", [label("Label", "No", 60, INK)], radius=70),
        button("YesButton", rect((0.5, 0), (0.5, 0), (200, 110), (340, 140)), RED,
               "ConfirmPanel", "OnClickYes", [label("Label", "Yes", 60, WHITE)], radius=70),
    ])
    return panel_root("ConfirmPanel", "ConfirmPanel", False, backdrop=[0.05, 0.1, 0.2, 0.55],
                      children=[card])


def panels():
    return {
        "TitlePanel": title_panel(),
        "PauseButtonPanel": pause_button_panel(),
        "PausePanel": pause_panel(),
        "SettingsPanel": settings_panel(),
        "ConfirmPanel": confirm_panel(),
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
