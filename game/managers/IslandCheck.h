#pragma once

#include <string>
#include <vector>

namespace pc {
class ContentLibrary;
}

namespace Mgr {

// Looks at the islands every LevelsMgr of the content lists, before a run starts, for faults a
// player would only meet far into the game: an area without its price or count label or
// without its trigger, two areas whose saved state shares one key (on one island or on two),
// a boat with no island to sail to, an island list entry that names no template, and a
// LevelBase.areaBases entry that names no area. Returns one line per fault, naming the template
// file and the object's path inside it; empty when the islands are sound. Reads content that
// has already been read without error.
std::vector<std::string> CheckIslands(pc::ContentLibrary& content);

// The islands, and every template the game makes by name (the panels, the props).
std::vector<std::string> CheckGameContent(pc::ContentLibrary& content);

}  // namespace Mgr
