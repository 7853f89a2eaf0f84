#pragma once

namespace Pebblecove::GameLogic {

class CharacterCtr;

// What the character does to an area: the three trigger-contact moments.
class IArea {
 public:
  virtual ~IArea() = default;
  virtual void OnEnterArea(CharacterCtr* data) = 0;
  virtual void OnStayArea(CharacterCtr* data) = 0;
  virtual void OnExitArea() = 0;
};

}  // namespace Pebblecove::GameLogic
