#!/usr/bin/env python3
"""Installs the build tree into a fresh prefix and checks what a desktop and
a first start find there. Every failed check is listed; exit status 1 when
any failed, 0 when all passed."""

import argparse
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path
from urllib.parse import unquote, urlsplit

ICON_SIZES = (48, 64, 128)
LIST_FILES = ("spammers.orvel", "newsletters.orvel", "Forbidden.orvel", "Protected.orvel",
              "Overbid.orvel", "Overtect.orvel", "reject.ovt", "complaints.ovt", "rescue.ovt",
              "heavy.ovt")

failures = []


def fail(what):
    failures.append(what)


def check(condition, what):
    if not condition:
        fail(what)
    return condition


def isolated_env(root: Path):
    """An environment in which nothing of the real user is read or written."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "ORVEL_")) and k != "HOME"}
    env.update(HOME=str(root / "home"), ORVEL_STORE=str(root / "store.sqlite"),
               ORVEL_KEYRING="off")
    (root / "home").mkdir(parents=True)
    return env


def check_programs(prefix: Path, programs, scratch: Path):
    env = isolated_env(scratch)
    for key in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(key, None)
    for name in programs:
        path = prefix / "bin" / name
        if not check(path.is_file() and os.access(path, os.X_OK), f"program {path} missing or not executable"):
            continue
        if name == "orvel-check":
            continue  # run below, on a message
        # The installed copy starts (its libraries are found) and, without a
        # display, says so and ends instead of waiting or crashing.
        run = subprocess.run([str(path)], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=120)
        check(run.returncode == 1 and "no display" in run.stderr,
              f"installed {name} without a display: status {run.returncode}, {run.stderr!r}")


def check_data(prefix: Path, source: Path, scratch: Path):
    shared = prefix / "share" / "orvel"
    for name in LIST_FILES:
        installed = shared / name
        if check(installed.is_file(), f"data file {installed} missing"):
            check(installed.read_bytes() == (source / "data" / name).read_bytes(),
                  f"{installed} differs from data/{name}")
    # A fresh user's first run of the installed program fills the program
    # folder from <prefix>/share/orvel: the layout the program relies on.
    env = isolated_env(scratch)
    message = scratch / "hello.eml"
    message.write_bytes(b"From: a@example.org\r\nSubject: hello\r\n\r\nHi.\r\n")
    run = subprocess.run([str(prefix / "bin" / "orvel-check"), "analyze", str(message)], env=env,
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    check(run.returncode == 0, f"installed orvel-check analyze failed: {run.stderr.decode(errors='replace')}")
    program_folder = scratch / "home" / ".local" / "share" / "orvel"
    for name in LIST_FILES:
        check((program_folder / name).is_file(),
              f"first start did not copy {name} into {program_folder}")
    # A folder made by an older installation: a file the installation ships
    # and the folder lacks comes in at the next start; a file the user
    # changed stays as the user left it.
    missing, edited = LIST_FILES[-1], LIST_FILES[0]
    (program_folder / missing).unlink()
    (program_folder / edited).write_bytes(b"mine\r\n")
    run = subprocess.run([str(prefix / "bin" / "orvel-check"), "analyze", str(message)], env=env,
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    check(run.returncode == 0, f"second orvel-check analyze failed: {run.stderr.decode(errors='replace')}")
    check((program_folder / missing).is_file(), f"the next start did not copy the missing {missing}")
    check((program_folder / edited).read_bytes() == b"mine\r\n",
          f"the next start overwrote the user's {edited}")


def read_desktop_entry(path: Path):
    groups, group = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            group = groups.setdefault(line[1:-1], {})
        elif "=" in line and group is not None:
            key, value = line.split("=", 1)
            group[key.strip()] = value.strip()
    return groups


def check_desktop_entry(prefix: Path):
    path = prefix / "share" / "applications" / "orvel.desktop"
    if not check(path.is_file(), f"desktop entry {path} missing"):
        return
    entry = read_desktop_entry(path).get("Desktop Entry", {})
    expected = {"Type": "Application", "Name": "Orvel Guard", "Exec": "orvel", "Icon": "orvel"}
    for key, value in expected.items():
        check(entry.get(key) == value, f"desktop entry: {key}={entry.get(key)!r}, expected {value!r}")
    categories = entry.get("Categories", "").split(";")
    check("Network" in categories and "Email" in categories,
          f"desktop entry: Categories={entry.get('Categories')!r} lacks Network and Email")
    check(bool(entry.get("Comment")), "desktop entry: no Comment")
    program = entry.get("Exec", "").split()[0] if entry.get("Exec") else ""
    check((prefix / "bin" / program).is_file(), f"desktop entry runs {program!r}, not installed in bin")
    validator = shutil.which("desktop-file-validate")
    if validator:
        run = subprocess.run([validator, str(path)], capture_output=True, text=True)
        check(run.returncode == 0, f"desktop-file-validate: {run.stdout}{run.stderr}")
    else:
        print("desktop-file-validate not installed: that check skipped")


def png_size(path: Path):
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_icons(prefix: Path):
    hicolor = prefix / "share" / "icons" / "hicolor"
    for size in ICON_SIZES:
        path = hicolor / f"{size}x{size}" / "apps" / "orvel.png"
        if check(path.is_file(), f"icon {path} missing"):
            check(png_size(path) == (size, size), f"icon {path} is {png_size(path)}, not {size}x{size} PNG")
    svg = hicolor / "scalable" / "apps" / "orvel.svg"
    if check(svg.is_file(), f"icon {svg} missing"):
        try:
            root = ET.parse(svg).getroot()
            check(root.tag.endswith("svg"), f"{svg} is not an SVG picture")
        except ET.ParseError as error:
            fail(f"{svg} is not well-formed: {error}")


class PageLinks(html.parser.HTMLParser):
    """The ids of one page and every address it refers to."""

    def __init__(self):
        super().__init__()
        self.ids, self.refs, self.scripts = set(), [], 0

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "script":
            self.scripts += 1
        if attrs.get("id"):
            self.ids.add(attrs["id"])
        if tag == "a" and attrs.get("name"):
            self.ids.add(attrs["name"])
        for attr in ("href", "src"):
            if attrs.get(attr) is not None:
                self.refs.append((tag, attrs[attr]))


def parse_page(path: Path):
    page = PageLinks()
    page.feed(path.read_text(encoding="utf-8"))
    return page


def check_manual(folder: Path):
    front = folder / "index.html"
    if not check(front.is_file(), f"manual {front} missing"):
        return
    pages = {p.resolve(): parse_page(p) for p in folder.rglob("*.html")}
    checked = 0
    for path, page in pages.items():
        check(page.scripts == 0, f"{path} carries a script")
        for tag, ref in page.refs:
            parts = urlsplit(ref)
            if parts.scheme or parts.netloc:
                # Links a reader may follow are fine; nothing is fetched to show a page.
                check(tag == "a", f"{path}: <{tag}> loads a remote resource {ref!r}")
                continue
            target = (path.parent / unquote(parts.path)).resolve() if parts.path else path
            if not check(target.is_file(), f"{path}: link {ref!r} leads nowhere"):
                continue
            check(folder.resolve() in target.parents, f"{path}: link {ref!r} leaves the manual")
            if parts.fragment and target.suffix == ".html":
                target_page = pages.get(target) or parse_page(target)
                check(parts.fragment in target_page.ids, f"{path}: link {ref!r}: no such anchor")
            checked += 1
    # A manual whose links went unseen would pass for the wrong reason.
    check(checked >= 10, f"only {checked} local links found in the manual")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True, type=Path)
    parser.add_argument("--source-dir", required=True, type=Path)
    parser.add_argument("--gui", required=True, choices=("0", "1"))
    parser.add_argument("--programs", nargs="+", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="orvel-install-") as tmp:
        root = Path(tmp)
        prefix = root / "prefix"
        run = subprocess.run([args.cmake, "--install", str(args.build_dir), "--prefix", str(prefix)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f"cmake --install failed:\n{run.stdout}{run.stderr}")
            return 1
        scratch = root / "scratch"
        scratch.mkdir()
        check_programs(prefix, args.programs, root / "no-display")
        check_data(prefix, args.source_dir, scratch)
        check_manual(prefix / "share" / "orvel" / "manual")
        # The build tree is a program folder of its own, with the manual beside the programs.
        check_manual(args.build_dir / "bin" / "manual")
        if args.gui == "1":
            check_desktop_entry(prefix)
            check_icons(prefix)

    for what in failures:
        print(f"FAIL: {what}")
    if not failures:
        print("installed tree complete")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
