#pragma once

#include <cstdint>

// Every panel of the game; each is a template under "Prefabs/UI/".
enum class PanelType : int32_t {
  PanelMain = 0,
  PanelLose = 1,
  PanelWin = 2,
  CharacterDataPanel = 3,
  UpgradePanel = 4,
  GoNextLevelPanel = 5,
  UnlockAreaPanel = 6,
  BlackPanel = 7,
  FreePanel = 8,
  // The menus round a journey, where a person plays at a window.
  TitlePanel = 9,
  PauseButtonPanel = 10,
  PausePanel = 11,
  SettingsPanel = 12,
  ConfirmPanel = 13,
};
