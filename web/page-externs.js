// Names the optimiser of the page's script must leave as they are: the page (web/shell.html)
// sets its hooks on Module, which the game's own JavaScript (EM_ASM in engine/app/PlatformWeb.cpp)
// calls by name, and the page (and its tests) call into the game's file system and SDL's audio.
/** @externs */
var PebblecovePageNames = {};
// The page's hooks.
PebblecovePageNames.onGameStarted;
PebblecovePageNames.onGameEnded;
PebblecovePageNames.onPlayPaused;
PebblecovePageNames.onSaveLanded;
PebblecovePageNames.canvas;
// Module.FS as the page uses it: the save folder and the packed notices.
PebblecovePageNames.mkdir;
PebblecovePageNames.mount;
PebblecovePageNames.filesystems;
PebblecovePageNames.IDBFS;
PebblecovePageNames.syncfs;
PebblecovePageNames.readFile;
PebblecovePageNames.encoding;
// ...and as the browser tests reach into it, to fake a broken save or count its files.
PebblecovePageNames.writeFile;
PebblecovePageNames.readdir;
// The sound, woken at the first touch.
PebblecovePageNames.SDL2;
PebblecovePageNames.audioContext;
