#!/usr/bin/env python3
"""The installed game plays on its own, away from the checkout it was built from.

The build is installed as a package would be (prefix /usr, into a scratch root through
DESTDIR), or the Debian package is unpacked into one (dpkg -x); then, with a working folder, HOME and XDG_DATA_HOME of the scratch's own:

1. every file of the install is where the desktop looks for it: the program, its content, the
   menu entry, the software centre's metadata, the icons and the man page;
2. the installed program reads the content installed beside it (its --help names that folder
   as the default), never the checkout's;
3. the built-in player plays 60 s headless, and the save lands in the user's data folder,
   holding what the game had at the quit (the state dump's save);
4. the whole installed tree moved elsewhere still starts;
5. with its content gone, emptied, or its boot scene unreadable or cut short, the game says
   where it looked (or which file failed) in one line, and exits 2.

    install_test.py CMAKE BUILD_DIR SOURCE_DIR
    install_test.py --deb PACKAGE_GLOB SOURCE_DIR
    install_test.py --deb-required PACKAGE_GLOB SOURCE_DIR

With --deb, the newest package matching the glob is tried, after its control file is checked
to name the libraries the game needs; with none there the test is skipped (exit 77), or fails
with --deb-required (the test command, which has just built the package)."""

import glob
import json
import os
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import tempfile

APP_ID = "org.pebblecove.pebblecove"
SKIPPED = 77
# What the package must depend on: the libraries the program links and what it opens itself.
PACKAGE_NEEDS = ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libbullet", "libsqlite3-0", "libgles2",
                 "libegl1", "fonts-dejavu-core")
RUN_TIMEOUT = 600  # wall seconds for one run of the debug build, on a slow machine

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def run_game(program, scratch, *args):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME")}
    env["HOME"] = str(scratch / "home")
    env["XDG_DATA_HOME"] = str(scratch / "data")
    return subprocess.run([str(program), *args], cwd=scratch / "cwd", env=env,
                          capture_output=True, text=True, timeout=RUN_TIMEOUT)


def saved_keys(db):
    """The save's keys as the state dump writes them: {key: {type, value}}."""
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as connection:
        rows = connection.execute("SELECT key, type, value FROM kv").fetchall()
    return {key: {"type": kind, "value": bool(value) if kind == "bool" else value}
            for key, kind, value in rows}


def install(args, root):
    """Installs into `root` as the arguments say; returns False on failure, None to skip."""
    if args[0] in ("--deb", "--deb-required"):
        packages = sorted(glob.glob(args[1]), key=os.path.getmtime)
        if not packages:
            if args[0] == "--deb-required":
                return check(False, f"no package {args[1]} (scripts/package.sh builds it)")
            print(f"no package {args[1]} (scripts/package.sh builds it): skipped")
            return None
        print(f"unpacking {packages[-1]}")
        package = packages[-1]
        depends = subprocess.run(["dpkg-deb", "--field", package, "Depends"], capture_output=True,
                                 text=True).stdout
        for need in PACKAGE_NEEDS:
            check(need in depends, f"the package does not depend on {need}: {depends.strip()}")
        done = subprocess.run(["dpkg-deb", "-x", package, str(root)], capture_output=True,
                              text=True)
        return check(done.returncode == 0, f"dpkg-deb -x failed: {done.stderr.strip()}")
    env = dict(os.environ, DESTDIR=str(root))
    done = subprocess.run([args[0], "--install", args[1], "--prefix", "/usr"], env=env,
                          capture_output=True, text=True)
    return check(done.returncode == 0, f"cmake --install failed: {done.stderr.strip()}")


def main():
    source = pathlib.Path(sys.argv[3])
    with tempfile.TemporaryDirectory(prefix="pebblecove-install-") as scratch_name:
        scratch = pathlib.Path(scratch_name).resolve()
        if not check(source.resolve() not in scratch.parents, "the scratch folder is in the checkout"):
            return 1
        for folder in ("root", "home", "data", "cwd"):
            (scratch / folder).mkdir()
        installed = install(sys.argv[1:3], scratch / "root")
        if installed is None:
            return SKIPPED
        if not installed or failures:
            return 1

        usr = scratch / "root" / "usr"
        deb = sys.argv[1] in ("--deb", "--deb-required")
        # Debian keeps a game's programs in /usr/games; a plain install in bin.
        program = usr / ("games" if deb else "bin") / "pebblecove"
        content = usr / "share" / "pebblecove"
        expected = [program, content / "Resources", usr / f"share/applications/{APP_ID}.desktop",
                    usr / f"share/metainfo/{APP_ID}.metainfo.xml", usr / "share/man/man6/pebblecove.6.gz",
                    usr / f"share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
        expected += [usr / f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (64, 128, 256)]
        if deb:
            expected += [usr / "share/doc/pebblecove/copyright", usr / "share/doc/pebblecove/changelog.gz"]
        for path in expected:
            check(path.exists(), f"not installed: {path.relative_to(scratch)}")
        check(os.access(program, os.X_OK), "the installed program is not executable")
        for size in (64, 128, 256):
            png = usr / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            if png.exists():
                header = png.read_bytes()[:24]
                width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
                check(header[:8] == b"\x89PNG\r\n\x1a\n" and (width, height) == (size, size),
                      f"the {size} px icon is {width}x{height}")
        if failures:
            return 1

        helped = run_game(program, scratch, "--help")
        check(helped.returncode == 0, f"--help exit status {helped.returncode}")
        check(f"--content DIR={content}" in helped.stdout,
              "the installed program's default content is not the installed folder: " +
              next((line for line in helped.stdout.splitlines() if "--content" in line), "none"))
        check(str(source.resolve()) not in helped.stdout, "--help names the checkout")

        dump = scratch / "dump.json"
        played = run_game(program, scratch, "--headless", "--autoplay", "--seconds", "60",
                          "--dump-state", str(dump))
        check(played.returncode == 0,
              f"60 s of autoplay: exit status {played.returncode}: {played.stderr.strip()[-400:]}")
        save = scratch / "data" / "pebblecove" / "Pebblecove.db"
        if check(save.is_file(), "no save in the user's data folder (XDG_DATA_HOME/pebblecove)") and \
                check(dump.is_file(), "no state dump"):
            state = json.loads(dump.read_text())
            check(abs(state["time"] - 60.0) < 0.1, f"played {state['time']} s, not 60")
            keys = saved_keys(save)
            check(len(keys) > 0 and keys == state["save"],
                  "the save in the data folder is not what the game had at the quit")
        check(not (scratch / "home" / ".local").exists(),
              "the game wrote under HOME although XDG_DATA_HOME was set")
        check(not any((scratch / "cwd").iterdir()), "the game wrote into its working folder")

        moved = scratch / "moved"
        shutil.move(str(scratch / "root"), str(moved))
        again = run_game(moved / program.relative_to(scratch / "root"), scratch, "--headless", "--seconds", "1")
        check(again.returncode == 0,
              f"the moved install: exit status {again.returncode}: {again.stderr.strip()[-400:]}")

        moved_content = moved / "usr/share/pebblecove"
        pristine = scratch / "pristine"
        shutil.copytree(moved_content, pristine)
        boot = moved_content / "Scenes" / "0-Boot.json"

        def gone():
            shutil.rmtree(moved_content)

        def emptied():
            shutil.rmtree(moved_content)
            moved_content.mkdir()

        def boot_unreadable():
            boot.unlink()
            boot.mkdir()  # reading it fails, even for root

        def boot_broken():
            boot.write_text(boot.read_text()[:100])

        for name, damage, named in (("gone", gone, moved_content),
                                    ("empty", emptied, moved_content),
                                    ("boot scene unreadable", boot_unreadable, boot),
                                    ("boot scene cut short", boot_broken, boot)):
            shutil.rmtree(moved_content, ignore_errors=True)
            shutil.copytree(pristine, moved_content)
            damage()
            broken = run_game(moved / program.relative_to(scratch / "root"), scratch, "--headless", "--seconds", "1")
            lines = broken.stderr.strip().splitlines()
            check(broken.returncode == 2, f"content {name}: exit status {broken.returncode}, not 2")
            check(len(lines) == 1 and str(named) in lines[0],
                  f"content {name}: not one line naming {named}: {broken.stderr!r}")
    if not failures:
        print("the installed game played from its scratch root")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
