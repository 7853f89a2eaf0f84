#pragma once

#include <filesystem>

namespace pc {

// The one analytics call of a run: appends "<UTC time> <game version>" to analytics.log in
// the save folder. Nothing leaves the machine.
void RecordGameStart(const std::filesystem::path& saveFolder);

}  // namespace pc
