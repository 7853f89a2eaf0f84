#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pc {

class WindowedRun;
struct WindowSettings;

// What differs between the desktop program and the web page: who drives the frames, where the
// save lives, what the window is, and whether a save may commit on a thread of its own. One
// source file a platform (PlatformDesktop.cpp, PlatformWeb.cpp); the build picks one.

// The desktop's loop blocks until the game ends; the web page's browser calls one frame per
// animation frame and paces (and pauses) them itself.
extern const bool kLoopBlocks;
// Checkpoints commit on a thread of their own where the platform has threads; the web page
// has none, and commits them on the frame.
extern const bool kBackgroundCommits;

// Runs the game's frames to the end and returns the exit status. On the web the call returns
// only if the page could not start the loop; the game's end is the page's business.
int RunWindowedLoop(std::unique_ptr<WindowedRun> run);

// The platform's save folder when it has its own (the page's stored folder); nullopt for the
// user's data folder.
std::optional<std::filesystem::path> PlatformSaveDir();

// The window the platform gives the game: the page's canvas fills the browser's window.
void AdjustWindowSettings(WindowSettings& settings);

// Whether a display can be asked for at all (the desktop needs DISPLAY or WAYLAND_DISPLAY).
bool DisplayMayExist();

// Settles what the GL driver reads once, before the first window asks for it.
void PrepareGraphicsDriver();

// A commit of the save file has landed in `saveDir`: the page copies it to the browser's
// lasting storage. Nothing to do on a desktop disk.
void SaveLanded();

// Claims the save folder for this process until it ends, before anything of the save is
// read: false, with the one line to tell, when another running game plays on it. Once a
// process (the game program; GameSession::Create calls it when its options say so). The
// desktop locks a file in the folder; the page's tabs settle it among themselves.
bool ClaimSaveFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace pc
