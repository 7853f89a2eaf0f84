#pragma once

#include <string_view>

namespace Msg {

// Every message the game sends. Senders and receivers name messages only through these.
struct MsgRegisterName {
  static constexpr std::string_view MinusCoinAmount = "MinusCoinAmount";
  static constexpr std::string_view AddCoin = "AddCoin";
  // Shows the coin total; the message has kept the name it had when coins could only go down.
  static constexpr std::string_view ShowCoin = "MinusCoin";
  static constexpr std::string_view ShowFishAmount = "ShowFishAmount";
  static constexpr std::string_view AddInsect = "AddInsect";
  static constexpr std::string_view OnFishing = "OnFishing";
  static constexpr std::string_view OnInsecting = "OnInsecting";
  static constexpr std::string_view UnlockArea = "UnlockArea";
  static constexpr std::string_view BoatGoNextIsland = "BoatGoNextIsland";
  static constexpr std::string_view GoNextIsland = "GoNextIsland";
  static constexpr std::string_view GoNextIslandFree = "GoNextIslandFree";
  static constexpr std::string_view AddFishPocketLevel = "AddFishPocketLevel";
  static constexpr std::string_view MinusFishAmount = "MinusFishAmount";
  static constexpr std::string_view MinusInsectAmount = "MinusInsectAmount";
  static constexpr std::string_view AddInsectNetLevel = "AddInsectNetLevel";
  static constexpr std::string_view GetInsectNet = "GetInsectNet";
  static constexpr std::string_view AddCoinNoSell = "AddCoinNoSell";
  static constexpr std::string_view GameStart = "GameStart";
};

}  // namespace Msg
