#pragma once

namespace pc {

class ComponentRegistry;
class World;

// Component types of the UI module that content may name: Canvas, UIRect (a template's
// "rect"), UIImage, UIText, UIButton, Joystick, TextLabel3D.
void RegisterUiComponents(ComponentRegistry& registry);

// The screen, the input state and the UI event system, in the order the input phase needs
// (the input state takes the frame's events before the event system routes them).
void InstallUi(World& world);

}  // namespace pc
