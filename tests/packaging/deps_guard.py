#!/usr/bin/python3
"""Fails when the build or the tests use something from a Debian package that scripts/deps.sh never
installs.

A developer's machine collects packages installed by hand; CI runs on the same machine, so a build
that needs one of them passes everywhere but on a fresh machine. This asks dpkg which package owns
each file the build tree found (the CMake cache's paths: package folders, libraries, programs) and each
program or module the tests and scripts run, and checks that the package is in deps.sh's lists or is
pulled in by one of them (Depends and Pre-Depends, as apt-get installs them without recommends), or is
on every Debian system (Essential or Priority required).

Usage: deps_guard.py BUILD_DIR SOURCE_DIR [--deps-script FILE]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

# Programs the tests and scripts start, and how the programs find the rest at run time. A program
# added to a test or a script belongs here too.
PROGRAMS = [
    # build and translations
    "cmake", "ninja", "pkg-config", "g++", "lrelease", "rsvg-convert",
    # the window tests and the demo
    "Xvfb", "xauth", "openbox", "xprop", "xterm", "dbus-daemon",
    # the package and its checks
    "dpkg", "dpkg-deb", "dpkg-shlibdeps", "dpkg-buildflags", "lintian", "appstreamcli", "desktop-file-validate",
    "hardening-check", "readelf", "objdump", "nm", "groff", "man", "unzip",
    # the update tests' TFTP peer, the fuzz targets' compiler
    "tftp", "clang",
    # the kernel rig: the emulator and its initramfs, and what its guest runs of this machine's root
    "qemu-system-x86_64", "busybox", "systemd-udevd", "udevadm", "ModemManager", "mmcli",
    # and in its window scenario: the screenshot, the session bus and the accessibility bus
    "xwininfo", "xwd", "xwdtopnm", "pnmtopng", "dbus-send", "at-spi-bus-launcher", "at-spi2-registryd",
    # and in its systemd boot: the service manager as PID 1, its journal, the user and the user's commands
    "systemd", "journalctl", "useradd", "setpriv",
    # the Ansible collection's tests
    "ansible-playbook", "ansible-galaxy", "ansible-doc", "ansible-lint", "git",
    # the metrics' test: the node exporter and promtool
    "prometheus-node-exporter", "promtool",
    # GNOME's settings as the drawn controls read them
    "gsettings",
    # the background update check: its switch and the check of its units
    "systemctl", "systemd-analyze",
    # the data folder's tests: a test user of their own, run as that user, and a full file system
    "userdel", "unshare", "mount",
]
# Programs of scripts run by hand (scripts/clean-root-check.sh), checked where installed: the test
# command does not install them.
BY_HAND_PROGRAMS = ["mmdebstrap"]

# Python modules the tests import with Debian's interpreter.
PYTHON = "/usr/bin/python3"
PYTHON_MODULES = ["dbusmock", "jsonschema", "pyflakes", "dbus"]

# Files the program loads at run time rather than links: the platform plugin, the history's database
# driver, the SVG image plugin and the toolkit's own translations.
QT_PLUGIN_FILES = [
    "platforms/libqxcb.so",
    "sqldrivers/libqsqlite.so",
    "imageformats/libqsvg.so",
]
QT_TRANSLATION_FILES = ["qtbase_de.qm"]


def run(args, check=True):
    return subprocess.run(args, check=check, text=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def listed_packages(deps_script):
    out = run(["bash", deps_script, "--list", "all"]).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def closure(packages):
    """Every installed package that installing `packages` without recommends brings."""
    out = run(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends", "--no-suggests",
               "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"] + packages).stdout
    names = set(packages)
    for line in out.splitlines():
        if line and not line[0].isspace():
            names.add(line.strip().strip("<>").split(":")[0])
    return names


def base_system():
    """What a minimal Debian root already holds."""
    out = run(["dpkg-query", "-W", "-f", "${Package}\t${Essential}\t${Priority}\n"]).stdout
    names = set()
    for line in out.splitlines():
        name, essential, priority = (line.split("\t") + ["", ""])[:3]
        if essential == "yes" or priority == "required":
            names.add(name)
    return names


def cache_paths(build_dir, source_dir):
    """(entry, path) for each cache entry that names a file or folder outside the source and build trees."""
    own = tuple(os.path.realpath(d) + os.sep for d in (build_dir, source_dir))
    found = []
    linked = linked_libraries(build_dir)
    pattern = re.compile(r"^([A-Za-z0-9_.+-]+):(FILEPATH|PATH|STRING|INTERNAL)=(/.*)$")
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            m = pattern.match(line.rstrip("\n"))
            if not m:
                continue
            name, kind, value = m.groups()
            if kind in ("STRING", "INTERNAL") and not name.endswith("_DIR"):
                continue
            if name.startswith("CMAKE_INSTALL_") or name.startswith("CMAKE_CACHEFILE"):
                continue
            if "NOTFOUND" in value or not os.path.exists(value):
                continue
            if (os.path.realpath(value) + os.sep).startswith(own) or value.startswith("/tmp/"):
                continue  # the project's own files
            if is_library(value) and value not in linked:
                continue  # looked for by a find module, used when present, not needed (OpenGL's GLU)
            found.append((name, config_file_in(value) or value))
    return found


def is_library(path):
    return os.path.isfile(path) and re.search(r"\.(so|a)(\.[0-9.]+)?$", path) is not None


def linked_libraries(build_dir):
    """The library paths the generated build files name."""
    names = set()
    for folder, _, files in os.walk(build_dir):
        for entry in files:
            if entry.endswith(".ninja") or entry == "link.txt":
                with open(os.path.join(folder, entry), encoding="utf-8", errors="replace") as f:
                    names.update(re.findall(r"/[^\s:$\\]+\.(?:so|a)(?:\.[0-9.]+)?", f.read()))
    return names


def config_file_in(folder):
    """A package folder is owned by its config file; the folder itself may be shared by many packages."""
    if not os.path.isdir(folder):
        return None
    for entry in sorted(os.listdir(folder)):
        if entry.endswith("Config.cmake") or entry.endswith("-config.cmake"):
            return os.path.join(folder, entry)
    return None


def qt_paths():
    found = []
    qmake = shutil.which("qmake6") or "/usr/lib/qt6/bin/qmake"
    if not os.path.exists(qmake):
        return [("qmake6", None)]
    plugins = run([qmake, "-query", "QT_INSTALL_PLUGINS"]).stdout.strip()
    translations = run([qmake, "-query", "QT_INSTALL_TRANSLATIONS"]).stdout.strip()
    for rel in QT_PLUGIN_FILES:
        path = os.path.join(plugins, rel)
        found.append(("Qt plugin " + rel, path if os.path.exists(path) else None))
    for rel in QT_TRANSLATION_FILES:
        path = os.path.join(translations, rel)
        found.append(("Qt translation " + rel, path if os.path.exists(path) else None))
    return found


def program_paths(extra):
    found = []
    # Debian's Qt programs and the accessibility bus's daemons live outside PATH.
    search = os.environ.get("PATH", "") + ":/usr/lib/qt6/bin:/usr/sbin:/sbin:/lib/systemd:/usr/libexec"
    for name in PROGRAMS + extra:
        found.append(("program " + name, shutil.which(name, path=search)))
    for name in BY_HAND_PROGRAMS:
        path = shutil.which(name, path=search)
        if path:
            found.append(("program " + name, path))
    return found


def module_paths():
    found = []
    for module in PYTHON_MODULES:
        result = run([PYTHON, "-c", f"import os, {module}; print(os.path.dirname({module}.__file__))"], check=False)
        found.append(("Python module " + module, result.stdout.strip() if result.returncode == 0 else None))
    return found


def candidates(path):
    """The path as named first (a -dev package's symlink), then where it leads, each also with and
    without the /usr prefix (merged /usr: a package may name either)."""
    found = [path, os.path.realpath(path)]
    for candidate in list(found):
        found.append(candidate[4:] if candidate.startswith("/usr/") else "/usr" + candidate)
    return list(dict.fromkeys(found))


def owners_of(paths):
    """{path: [package, ...]} from one dpkg query (one query per path takes minutes on a busy machine)."""
    every = sorted({c for path in paths for c in candidates(path)})
    result = run(["dpkg-query", "-S"] + every, check=False) if every else None
    owned = {}
    for line in (result.stdout.splitlines() if result else []):
        if line.startswith("diversion "):
            continue
        names, _, path = line.rpartition(": ")
        owned.setdefault(path, [n.strip().split(":")[0] for n in names.split(",")])
    return {path: next((owned[c] for c in candidates(path) if c in owned), []) for path in paths}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("source_dir")
    parser.add_argument("--deps-script", help="the deps.sh to check (default: the source tree's)")
    parser.add_argument("--program", action="append", default=[], help="one more program to check")
    args = parser.parse_args()

    deps_script = args.deps_script or os.path.join(args.source_dir, "scripts", "deps.sh")
    listed = listed_packages(deps_script)
    covered = closure(listed) | base_system()

    things = cache_paths(args.build_dir, args.source_dir) + program_paths(args.program) + module_paths() + qt_paths()
    owners = owners_of([path for _, path in things if path])
    failures = []
    checked = 0
    for what, path in things:
        if path is None:
            failures.append(f"{what}: not found on this machine, so no package of scripts/deps.sh brings it")
            continue
        checked += 1
        names = owners[path]
        if not names:
            failures.append(f"{what} ({path}): no Debian package owns it; a fresh machine will not have it")
        elif not covered.intersection(names):
            failures.append(f"{what} ({path}) comes from the Debian package {' or '.join(names)}, which "
                            f"neither scripts/deps.sh nor a package it installs brings")

    if failures:
        print("Missing from scripts/deps.sh:")
        for line in sorted(set(failures)):
            print("  " + line)
        print(f"{len(failures)} of {len(things)} things the build and the tests use are not covered.")
        return 1
    print(f"All {checked} files, programs and modules the build and the tests use come from packages that "
          f"scripts/deps.sh installs ({len(listed)} listed, {len(covered)} with their dependencies and the base system).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
