#!/usr/bin/env python3
"""Checks the names under code/ against the README's table (clang-tidy's
readability-identifier-naming, configured in .clang-tidy) and, with --fix, renames them.

Check: every translation unit under code/ in BUILD_DIR/compile_commands.json, in parallel,
headers under code/ included; prints FILE:LINE: message and fails on any. A unit found clean is
remembered under ${XDG_CACHE_HOME:-~/.cache}/marshwind/naming/ with the files it read (as the
preprocessor lists them), keyed by its command and the configuration; a warm run only compares
those files' times, sizes and, where those moved, contents. Units still to check are checked
GROUP at a time (same command, one clang-tidy run over a file that includes them all), since
most of a run is parsing the headers they share; a group that does not compile as one (two
files with a file-local name in common) is checked unit by unit.

Fix: runs the check on every unit of the given build folders (tests, benchmarks and tools too,
so that their uses follow), keeps the renames of names declared under code/, gives each the
name computed below, applies them with clang-apply-replacements and clang-format's the files.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from source_groups import grouped

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
CONFIG = os.path.join(ROOT, ".clang-tidy")
CODE = os.path.join(ROOT, "code") + os.sep
# Bumped when what this script reports changes, so that old clean results are not trusted.
CACHE_VERSION = "2"
# Units checked by one clang-tidy run.
GROUP = 8

DIAG = re.compile(r"^(?P<file>/[^:]+):(?P<line>\d+):(?P<col>\d+): (?P<sev>warning|error): "
                  r"(?P<msg>.*?)(?: \[(?P<check>[\w.,-]+)\])?$")
STYLE = re.compile(r"invalid case style for (?P<kind>[a-z ]+) '(?P<name>[^']+)'")

# Names whose mechanical spelling would lose their meaning or collide with a neighbour:
# "old" anywhere, or "FILE:old" for one file (the file's base name).
OVERRIDES = {
    "kSin11_25": "kSinHalfSector",
    "kCos11_25": "kCosHalfSector",
    "kTan22_5": "kTanSector",
    "VCGeoVector2D.cpp:X": "scaledX",
    "VCGeoVector2D.cpp:Y": "scaledY",
    "MWRepulsiveLine.cpp:R": "radius",
    "MWRepulsiveLine.cpp:D": "dist",
    "MWRepulsivePoint.cpp:R": "radius",
    "MWRepulsivePoint.cpp:D": "dist",
    "MWTriangle3D.h:A": "vertexA",
    "MWTriangle3D.h:B": "vertexB",
    "MWTriangle3D.h:C": "vertexC",
}
# Upper-case words that stay a prefix in mixed case (VCFILE_NOT_FOUND -> VCFileNotFound).
WORD_SPELLING = {"VCFILE": "VCFile"}

PASCAL_KINDS = {"class", "struct", "union", "enum", "typedef", "type alias", "function", "method",
                "enum constant"}
PREFIX = {"private member": "m_", "protected member": "m_", "constexpr variable": "k",
          "global constant": "k", "class constant": "k", "global variable": "g",
          "class member": "g"}


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def new_name(kind, old, path):
    """The README's spelling of a name clang-tidy flagged as `kind`."""
    for key in (f"{os.path.basename(path)}:{old}", old):
        if key in OVERRIDES:
            return OVERRIDES[key]
    prefix = PREFIX.get(kind, "")
    # A prefix from another convention (s_, m_, k, g) goes before the case is fixed.
    stem = re.sub(r"^(m_|s_|g_)", "", old)
    if re.match(r"^[kg][A-Z0-9]", stem):
        stem = stem[1:]
    if re.fullmatch(r"[A-Z0-9_]+", stem) and "_" in stem:
        words = [WORD_SPELLING.get(w, w.capitalize()) for w in stem.split("_") if w]
    else:
        words = [w[:1].upper() + w[1:] for w in stem.split("_") if w]
    pascal = "".join(words)
    if kind == "macro definition":
        return "MW_" + re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", old).upper().removeprefix("MW_")
    camel = pascal[:1].lower() + pascal[1:]
    if prefix == "m_":
        return prefix + camel
    if kind in PASCAL_KINDS or prefix:
        return prefix + pascal
    return camel


def shown(path):
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


# A group of sources compiled as one (MW_UNITY, cmake/MWHelpers.cmake) and its includes, each
# relative to the group's file.
UNITY_SOURCE = re.compile(r"/mw_unity/[^/]+\.cpp$")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)


def unity_members(entry, path):
    """The entries of the sources a unity source includes, each with the group's command minus
    its output (so that a unit's cache key does not change with the group it falls in)."""
    with open(path, errors="replace") as f:
        members = [os.path.normpath(os.path.join(os.path.dirname(path), member))
                   for member in UNITY_INCLUDE.findall(f.read())]
    args = entry.get("arguments") or shlex.split(entry["command"])
    flags = compile_flags(entry, path)
    return [{"directory": entry["directory"], "file": member,
             "arguments": [args[0], *flags, "-c", member]} for member in members]


def load_units(build_dirs, only_code):
    units = []
    for build in build_dirs:
        with open(os.path.join(build, "compile_commands.json")) as f:
            entries = json.load(f)
        for entry in entries:
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            for one in unity_members(entry, path) if UNITY_SOURCE.search(path) else [entry]:
                path = os.path.realpath(os.path.join(one["directory"], one["file"]))
                if only_code and not path.startswith(CODE):
                    continue
                units.append((os.path.realpath(build), one, path))
    return units


def compile_flags(entry, path):
    """The unit's compiler options: no compiler, source, output or dependency file."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    rest, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD") or a.startswith("-o"):
            continue
        elif os.path.realpath(os.path.join(entry["directory"], a)) != path:
            rest.append(a)
    return rest


def dependencies(directory, flags, source):
    """The files a source reads, as the preprocessor lists them (None when it fails)."""
    out = subprocess.run(["clang++", *flags, "-M", "-w", "-o", "-", source], cwd=directory,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False)
    if out.returncode != 0:
        return None
    rule = out.stdout.replace("\\\n", " ").split(":", 1)[1]
    return sorted({os.path.realpath(os.path.join(directory, f)) for f in rule.split()})


# The cache holds paths below the checkout as "<root>/...", so that another clone of the same
# sources (a CI run in a fresh folder) finds what this one checked.
ROOT_MARK = "<root>" + os.sep


def portable(text):
    return text.replace(ROOT + os.sep, ROOT_MARK)


def local(path):
    return os.path.join(ROOT, path[len(ROOT_MARK):]) if path.startswith(ROOT_MARK) else path


class FileStamps:
    """Each file's size, time and content hash; the content is read only when the time or size
    differs from the remembered one (a checkout that rewrites a file unchanged stays clean)."""

    def __init__(self):
        self.hashes = {}

    def stamp(self, path):
        st = os.stat(path)
        return [portable(path), st.st_mtime_ns, st.st_size, self.content(path)]

    def content(self, path):
        if path not in self.hashes:
            with open(path, "rb") as f:
                self.hashes[path] = hashlib.sha256(f.read()).hexdigest()
        return self.hashes[path]

    def unchanged(self, stamp):
        path, mtime, size, digest = stamp
        path = local(path)
        try:
            st = os.stat(path)
        except OSError:
            return False
        return (st.st_mtime_ns, st.st_size) == (mtime, size) or self.content(path) == digest


def run_tidy(path, flags, directory, fixes=None):
    """clang-tidy on one source, compiled with FLAGS in DIRECTORY."""
    cmd = ["clang-tidy", "--quiet", f"--config-file={CONFIG}", f"--header-filter=^{re.escape(CODE)}"]
    if fixes:
        cmd.append(f"--export-fixes={fixes}")
    cmd = [*cmd, path, "--", *flags]
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         check=False, cwd=directory)
    diags = []
    for line in out.stdout.splitlines():
        m = DIAG.match(line)
        if m and (m["sev"] == "error" or m["check"] == "readability-identifier-naming"):
            diags.append((m["file"], int(m["line"]), int(m["col"]), m["msg"]))
    if out.returncode != 0 and not diags:
        diags.append((path, 0, 0, "clang-tidy failed: " + out.stderr.strip()[-400:]))
    return diags


def check(args):
    units = load_units([args.build], only_code=True)
    if not units:
        log("check-naming: no translation unit under", CODE, "in", args.build)
        return 2
    config_text = open(CONFIG).read()
    tidy_version = subprocess.run(["clang-tidy", "--version"], stdout=subprocess.PIPE,
                                  text=True, check=True).stdout
    cache = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                         "marshwind", "naming")
    os.makedirs(cache, exist_ok=True)
    stamps = FileStamps()
    work = tempfile.mkdtemp(prefix="mw-naming-")

    def manifest_of(unit):
        build, entry, path = unit
        args = entry.get("arguments") or entry["command"]
        key = hashlib.sha256("\0".join([CACHE_VERSION, tidy_version, config_text,
                                        portable(json.dumps(args)), portable(path)]).encode()
                             ).hexdigest()
        return os.path.join(cache, key + ".json")

    def clean_before(unit):
        try:
            with open(manifest_of(unit)) as f:
                return all(stamps.unchanged(s) for s in json.load(f))
        except (OSError, ValueError):
            return False

    def remember(units, seen):
        for unit in units:
            manifest = manifest_of(unit)
            with open(manifest + ".tmp", "w") as f:
                json.dump(seen, f)
            os.replace(manifest + ".tmp", manifest)

    def one(unit):
        build, entry, path = unit
        flags = compile_flags(entry, path)
        deps = dependencies(entry["directory"], flags, path)
        # Stamped before the check runs, so that an edit made meanwhile is seen next time.
        seen = [stamps.stamp(d) for d in deps] if deps else None
        diags = run_tidy(path, flags, entry["directory"])
        if seen and not diags:
            remember([unit], seen)
        return diags

    def group(item):
        index, (directory, flags, units) = item
        if len(units) == 1:
            return one(units[0])
        source = os.path.join(work, f"group{index}.cpp")
        with open(source, "w") as f:
            f.writelines(f'#include "{path}"\n' for _, _, path in units)
        # What the group reads covers what each of its units reads.
        deps = dependencies(directory, flags, source)
        seen = [stamps.stamp(d) for d in deps if d != source] if deps else None
        diags = run_tidy(source, flags, directory)
        if any(msg.startswith("clang-tidy failed") or not STYLE.search(msg)
               for _, _, _, msg in diags):
            return [d for unit in units for d in one(unit)]
        if seen and not diags:
            remember(units, seen)
        return diags

    todo = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for unit, clean in zip(units, pool.map(clean_before, units)):
            if not clean:
                build, entry, path = unit
                flags = compile_flags(entry, path)
                todo.setdefault((entry["directory"], json.dumps(flags)), []).append(unit)
    groups = [(directory, json.loads(flags), batch)
              for (directory, flags), units_alike in sorted(todo.items())
              for batch in grouped(units_alike, lambda unit: unit[2], GROUP)]
    found = set()
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for diags in pool.map(group, enumerate(groups)):
                found.update(diags)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    cached = len(units) - sum(len(batch) for _, _, batch in groups)
    for file, line, _, msg in sorted(found):
        print(f"{shown(file)}:{line}: {msg}")
    log(f"check-naming: {len(units)} units ({cached} unchanged since a clean run), "
        f"{len(found)} findings")
    return 1 if found else 0


def fix(args):
    import yaml  # only the fix mode reads clang-tidy's replacement files

    units = load_units(args.build, only_code=False)
    # One run per source file, even when two build folders list it.
    seen, todo = set(), []
    for _, entry, path in units:
        if path not in seen:
            seen.add(path)
            todo.append((entry, path))
    work = tempfile.mkdtemp(prefix="mw-naming-")
    try:
        def one(item):
            i, (entry, path) = item
            out = os.path.join(work, f"{i}.yaml")
            return run_tidy(path, compile_flags(entry, path), entry["directory"], out), out

        renames, unfixable, replacements = {}, set(), {}
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for diags, out in pool.map(one, enumerate(todo)):
                for file, line, _, msg in diags:
                    if not STYLE.search(msg):
                        log(f"check-naming: {shown(file)}:{line}: {msg}")
                if not os.path.exists(out):
                    continue
                for d in (yaml.safe_load(open(out)) or {}).get("Diagnostics", []):
                    msg = d["DiagnosticMessage"]
                    m = STYLE.search(msg["Message"])
                    if not m or not msg["FilePath"].startswith(CODE):
                        continue
                    where = shown(msg["FilePath"])
                    if not msg["Replacements"]:
                        unfixable.add(f"{where}: {msg['Message']}")
                        continue
                    name = new_name(m["kind"], m["name"], msg["FilePath"])
                    renames[(where, m["kind"], m["name"])] = name
                    for r in msg["Replacements"]:
                        key = (r["FilePath"], r["Offset"], r["Length"])
                        if replacements.setdefault(key, name) != name:
                            log(f"check-naming: two renames at {key}: {replacements[key]}, {name}")
                            return 1
        if not replacements:
            log("check-naming: nothing to rename")
        else:
            fixes = {"MainSourceFile": "", "Diagnostics": [{
                "DiagnosticName": "readability-identifier-naming",
                "DiagnosticMessage": {"Message": "rename", "FilePath": file, "FileOffset": off,
                                      "Replacements": [{"FilePath": file, "Offset": off,
                                                        "Length": length,
                                                        "ReplacementText": text}]}}
                for (file, off, length), text in sorted(replacements.items())]}
            os.makedirs(os.path.join(work, "apply"))
            with open(os.path.join(work, "apply", "fixes.yaml"), "w") as f:
                yaml.safe_dump(fixes, f)
            subprocess.run(["clang-apply-replacements", os.path.join(work, "apply")], check=True)
            touched = sorted({file for file, _, _ in replacements})
            subprocess.run(["clang-format", "-i", *touched], check=True)
            log(f"check-naming: {len(renames)} names renamed in {len(touched)} files")
        lines = [f"{kind:18} {where}: {old} -> {name}"
                 for (where, kind, old), name in sorted(renames.items())]
        print("\n".join(lines))
        if args.renames:
            with open(args.renames, "a") as f:
                f.write("\n".join(lines) + "\n")
        for u in sorted(unfixable):
            print(f"needs a rename by hand: {u}")
        return 1 if unfixable else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--fix", action="store_true", help="rename instead of reporting")
    p.add_argument("--renames", help="with --fix: append the renames to this file")
    p.add_argument("--code", help="the folder checked (default: code/ of this tree)")
    p.add_argument("build", nargs="+", help="build folder(s) with compile_commands.json")
    args = p.parse_args()
    if args.code:
        global CODE
        CODE = os.path.realpath(args.code) + os.sep
    args.jobs = int(os.environ.get("MW_JOBS") or os.cpu_count() or 1)
    if args.fix:
        return fix(args)
    if len(args.build) != 1:
        p.error("the check takes one build folder")
    args.build = args.build[0]
    return check(args)


if __name__ == "__main__":
    sys.exit(main())
