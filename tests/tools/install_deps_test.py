#!/usr/bin/env python3
"""Checks scripts/install-deps.sh's sets without installing anything (its --list and --dry-run).

Every package is in exactly one set, the sets together are what no set named installs, the
sets that build on play bring it along, bad sets and options are refused with one line and
status 2, and every call of the script from the project's own scripts names only real sets.

usage: install_deps_test.py SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()
SCRIPT = SOURCE / "scripts" / "install-deps.sh"
SETS = ["play", "test", "web", "fuzz"]
# A Debian package name: lower case letters, digits and + - . from the second character.
PACKAGE_NAME = re.compile(r"^[a-z0-9][a-z0-9+.-]+$")


def run(*args):
    return subprocess.run(["bash", str(SCRIPT), *args], capture_output=True, text=True,
                          timeout=60)


def packages(*args):
    result = run(*args)
    if result.returncode != 0:
        raise AssertionError(f"install-deps.sh {' '.join(args)}: status {result.returncode}, "
                             f"{result.stderr.strip()}")
    return result.stdout.split()


class Sets(unittest.TestCase):
    def test_every_package_is_in_exactly_one_set(self):
        owners = {}
        for name in SETS:
            listed = packages("--list", name)
            self.assertTrue(listed, f"the {name} set lists no package")
            self.assertEqual(len(listed), len(set(listed)), f"{name} lists a package twice")
            for package in listed:
                self.assertRegex(package, PACKAGE_NAME)
                owners.setdefault(package, []).append(name)
        shared = {p: o for p, o in owners.items() if len(o) > 1}
        self.assertEqual(shared, {}, "packages in more than one set")
        # No set named is every set.
        self.assertEqual(sorted(packages("--list")), sorted(owners))
        self.assertEqual(sorted(packages("--dry-run")), sorted(owners))

    def test_the_sets_on_top_of_play_bring_it_along(self):
        play = packages("--list", "play")
        cases = [
            (["play"], play),
            (["test"], play + packages("--list", "test")),
            (["fuzz"], play + packages("--list", "fuzz")),
            (["web", "test"], play + packages("--list", "web") + packages("--list", "test")),
            # A set named twice counts once.
            (["fuzz", "fuzz"], play + packages("--list", "fuzz")),
        ]
        for sets, expected in cases:
            with self.subTest(sets=sets):
                self.assertEqual(sorted(packages("--dry-run", *sets)), sorted(expected))
        # --list names exactly the sets given: play's packages are not in test's own list.
        self.assertFalse(set(play) & set(packages("--list", "test")))

    def test_what_the_game_builds_with_is_in_play(self):
        play = set(packages("--list", "play"))
        for package in ["cmake", "ninja-build", "libsdl2-dev", "libsdl2-mixer-dev",
                        "libbullet-dev", "libsqlite3-dev", "nlohmann-json3-dev", "libglm-dev",
                        "libstb-dev", "libcli11-dev", "libgles-dev", "fonts-dejavu-core"]:
            self.assertIn(package, play)
        for package, owner in [("libgtest-dev", "test"), ("xvfb", "test"),
                               ("emscripten", "web"), ("chromium", "web"),
                               ("clang-14", "fuzz")]:
            with self.subTest(package=package):
                self.assertNotIn(package, play)
                self.assertIn(package, packages("--list", owner))

    def test_bad_sets_and_options_are_one_line_and_status_2(self):
        for args, named in [(["bogus"], "bogus"), (["play", "tests"], "tests"),
                            (["--dry-run", "Play"], "Play"), (["--frobnicate"], "--frobnicate")]:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(named, lines[0])

    def test_help_names_every_set(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        for name in SETS:
            self.assertRegex(result.stdout, rf"(?m)^\s+{name}\s")

    def test_the_projects_scripts_name_only_real_sets(self):
        calls = []
        for script in sorted((SOURCE / "scripts").glob("*.sh")):
            for line in script.read_text().splitlines():
                found = re.match(r"^\s*scripts/install-deps\.sh\b(.*)$", line)
                if found:
                    calls.append((script.name, found.group(1).split()))
        self.assertTrue(any(name == "play.sh" for name, _ in calls))
        for name, args in calls:
            with self.subTest(script=name, args=args):
                packages("--dry-run", *args)
        # Playing needs only the play set; the test command needs play, test and web.
        self.assertIn(("play.sh", ["play"]), calls)
        test_sets = [args for name, args in calls if name == "test.sh"]
        self.assertEqual(len(test_sets), 1)
        self.assertTrue(not test_sets[0] or {"play", "test", "web"} <= set(test_sets[0]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
