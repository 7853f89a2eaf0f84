"""The unlock area panel: a rounded white card with a title, a tip naming the locked area,
and one button per kind of area (fish shop, insect shop, insect net stand, stair) showing
the price. Only the button of the area the panel is opened for is shown, so all four start
hidden and share one place on the card."""

CARD = [1, 1, 1, 1]  # opaque: the island's 3D labels must not show through
BUTTON = [1.0, 0.78, 0.2, 1]
CLOSE = [0.9, 0.91, 0.93, 1]
DIM = [0, 0, 0, 0.35]

# Row order is the panel's: [0] fish shop, [1] insect shop, [2] insect net stand, [3] stair.
BUTTONS = ["FishShopButton", "InsectShopButton", "InsectNetButton", "StairButton"]


def click(method):
    return {"target": ".", "component": "UnlockAreaPanel", "method": method}


def panel(rect, image, text):
    """The panel template, built with the content script's rect, image and text helpers."""
    def button(name):
        return {
            "name": name, "active": False,
            "rect": rect((0.5, 0), (0.5, 0), (0, 130), (440, 150)),
            "components": [image(BUTTON, 75),
                           {"type": "UIButton", "interactable": True,
                            "onClick": [click("OnUnlockedClick")]}],
            "children": [{"name": "Text", "rect": rect((0, 0), (1, 1)),
                          "components": [text("0", 72)]}],
        }

    close = {
        "name": "CloseButton",
        "rect": rect((1, 1), (1, 1), (-70, -70), (100, 100)),
        "components": [image(CLOSE, 50),
                       {"type": "UIButton", "interactable": True,
                        "onClick": [click("OnCloseClick")]}],
        "children": [{"name": "Label", "rect": rect((0, 0), (1, 1)),
                      "components": [text("X", 52)]}],
    }
    card = {
        "name": "Card",
        "rect": rect((0.5, 0.5), (0.5, 0.5), (0, 60), (780, 640)),
        "components": [image(CARD, 60)],
        "children": [
            {"name": "Title", "rect": rect((0, 1), (1, 1), (0, -110), (-160, 110)),
             "components": [text("Unlock", 84)]},
            {"name": "Tips", "rect": rect((0, 1), (1, 1), (0, -250), (-80, 90)),
             "components": [text("", 54, (0.35, 0.38, 0.45, 1))]},
            close,
        ] + [button(name) for name in BUTTONS],
    }
    return {
        "name": "UnlockAreaPanel",
        "rect": rect((0, 0), (1, 1)),
        # The dimmed backdrop takes the touches while the card is up.
        "components": [image(DIM, 0),
                       {"type": "UnlockAreaPanel",
                        "txtTips": "Card/Tips", "txtTitle": "Card/Title",
                        "buttons": [f"Card/{name}" for name in BUTTONS],
                        "isUIRootJoystick": False}],
        "children": [card],
    }
