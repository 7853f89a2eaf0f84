#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace Msg {

// Every message the game sends; a name's place here is its id on the bus.
inline constexpr std::string_view kMsgCatalogue[] = {
    "MinusCoinAmount",  "AddCoin",           "MinusCoin",         "ShowFishAmount",
    "AddInsect",        "OnFishing",         "OnInsecting",       "UnlockArea",
    "BoatGoNextIsland", "GoNextIsland",      "GoNextIslandFree",  "AddFishPocketLevel",
    "MinusFishAmount",  "MinusInsectAmount", "AddInsectNetLevel", "GetInsectNet",
    "AddCoinNoSell",    "GameStart",
};
inline constexpr uint32_t kMsgCatalogueSize = static_cast<uint32_t>(std::size(kMsgCatalogue));

// A message name and its id on the bus. The constants below carry their id from their
// definition, so a send with one goes straight to its handler list; a name made from text at
// run time is looked up by text on each use (the same text always finds the same list).
class MsgName {
 public:
  static constexpr uint32_t kUnresolved = UINT32_MAX;

  constexpr MsgName(std::string_view text)  // NOLINT(google-explicit-constructor): reads as text
      : MsgName(text, kUnresolved) {}
  constexpr MsgName(const char* text)  // NOLINT(google-explicit-constructor)
      : MsgName(std::string_view(text), kUnresolved) {}

  // The catalogue's entry for `text`; a name missing from the catalogue does not compile.
  static consteval MsgName Catalogued(std::string_view text) {
    for (uint32_t i = 0; i < kMsgCatalogueSize; ++i) {
      if (kMsgCatalogue[i] == text) return MsgName(text, i);
    }
    throw "a message constant must be listed in kMsgCatalogue";
  }

  constexpr std::string_view Text() const { return {data_, size_}; }
  constexpr uint32_t Id() const { return id_; }
  constexpr operator std::string_view() const { return Text(); }  // NOLINT: a name is its text
  friend constexpr bool operator==(MsgName a, std::string_view b) { return a.Text() == b; }

 private:
  constexpr MsgName(std::string_view text, uint32_t id)
      : data_(text.data()), size_(static_cast<uint32_t>(text.size())), id_(id) {}

  // Sixteen bytes, so a name travels in two registers.
  const char* data_;
  uint32_t size_;
  uint32_t id_;
};

// Every message the game sends. Senders and receivers name messages only through these.
struct MsgRegisterName {
  static constexpr MsgName MinusCoinAmount = MsgName::Catalogued("MinusCoinAmount");
  static constexpr MsgName AddCoin = MsgName::Catalogued("AddCoin");
  // Shows the coin total; the message has kept the name it had when coins could only go down.
  static constexpr MsgName ShowCoin = MsgName::Catalogued("MinusCoin");
  static constexpr MsgName ShowFishAmount = MsgName::Catalogued("ShowFishAmount");
  static constexpr MsgName AddInsect = MsgName::Catalogued("AddInsect");
  static constexpr MsgName OnFishing = MsgName::Catalogued("OnFishing");
  static constexpr MsgName OnInsecting = MsgName::Catalogued("OnInsecting");
  static constexpr MsgName UnlockArea = MsgName::Catalogued("UnlockArea");
  static constexpr MsgName BoatGoNextIsland = MsgName::Catalogued("BoatGoNextIsland");
  static constexpr MsgName GoNextIsland = MsgName::Catalogued("GoNextIsland");
  static constexpr MsgName GoNextIslandFree = MsgName::Catalogued("GoNextIslandFree");
  static constexpr MsgName AddFishPocketLevel = MsgName::Catalogued("AddFishPocketLevel");
  static constexpr MsgName MinusFishAmount = MsgName::Catalogued("MinusFishAmount");
  static constexpr MsgName MinusInsectAmount = MsgName::Catalogued("MinusInsectAmount");
  static constexpr MsgName AddInsectNetLevel = MsgName::Catalogued("AddInsectNetLevel");
  static constexpr MsgName GetInsectNet = MsgName::Catalogued("GetInsectNet");
  static constexpr MsgName AddCoinNoSell = MsgName::Catalogued("AddCoinNoSell");
  static constexpr MsgName GameStart = MsgName::Catalogued("GameStart");
};

}  // namespace Msg
