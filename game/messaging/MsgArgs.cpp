/*
 * Words the warnings for message arguments that are missing or of the wrong kind; the accessors in
 * the header call Mismatch once a read has failed.
 */
#include "game/messaging/MsgArgs.h"

#include <string>

#include "engine/core/Log.h"

namespace Msg {
namespace {

std::string_view KindName(const MsgArgs::Value& v) {
  // The cases follow the order of Value's alternatives, so a change there must be mirrored here.
  switch (v.index()) {
    case 0:
      return "an int";
    case 1:
      return "a float";
    case 2:
      return "a scene object";
    case 3:
      return "a component";
    default:
      return "a template";
  }
}

}  // namespace

void MsgArgs::Mismatch(size_t index, std::string_view kind) const {
  // Checked first, because At must not be asked for an element that was never pushed.
  if (index >= size_) {
    pc::Log::Warning("Message argument " + std::to_string(index) + " is missing (" +
                     std::to_string(size_) + " given); reading it as empty");
    return;
  }
  pc::Log::Warning("Message argument " + std::to_string(index) + " is " +
                   std::string(KindName(At(index))) + ", not " + std::string(kind) +
                   "; reading it as empty");
}

}  // namespace Msg
