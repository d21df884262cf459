#!/usr/bin/env python3
"""Sources that can be read as one unit: groups of files that define no file-level name in common.

The naming check reads a group with one clang-tidy run, and the -Werror tree compiles a library's
sources a group at a time (CMake's unity build), since most of either is parsing the headers the
files share. A name found by mistake only splits a group; a name missed would break the group, so
the patterns below err towards finding too many.

Command line: source_groups.py SIZE FILE... prints "GROUP FILE" for each file, GROUP counting
from 0, or "- FILE" for a file compiled alone; source_groups.py SIZE --targets LIST reads
"TARGET FILE" lines and prints "TARGET GROUP FILE" (or "TARGET - FILE"), each target apart;
source_groups.py SIZE --programs LIST reads "KEY PROGRAM FILE" lines and groups whole programs
(all files of a program in one group, programs of one KEY together), printing
"KEY GROUP PROGRAM FILE" (or "KEY - PROGRAM FILE").
"""

import re
import sys

# Names a source file may define for itself at file level (the house layout does not indent a
# namespace's contents): constants, functions, globals, types, aliases and macros.
LOCAL_NAME = re.compile(
    r"\b(k[A-Z]\w*)\s*(?:\[\s*\])?\s*="
    r"|^(?:class|struct|union|enum(?:\s+class)?)\s+(?:\[\[\w+\]\]\s*)?([A-Za-z_]\w*)"
    r"|^[A-Za-z_][\w<>,*&: ]*?(?<!::)\b([A-Za-z_]\w*)\s*[(=;{\[]"
    r"|^\s*#\s*define\s+([A-Za-z_]\w*)", re.M)
# A macro defined before the last include can change what a header means for this file alone
# (a header already read by an earlier file of the group is not read again).
ALONE = re.compile(r"^\s*#\s*define\b[\s\S]*^\s*#\s*include\b", re.M)
# A file-level using-directive reaches the files after it: a group reads the files that have one
# last, and takes them only where they all name the same namespaces (each of those files would
# see the others' directives, which are its own).
USING = re.compile(r"^using\s+namespace\s+([\w:]+)", re.M)
# A test case defines its suite's name for the whole program (GoogleTest joins the suite's cases
# from every file): two files with a suite in common stay apart. The macro itself is no name.
TEST_CASE = re.compile(r"^(?:TEST|TEST_F)\(\s*(\w+)\s*,", re.M)
TEST_MACROS = {"TEST", "TEST_F"}


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def local_names(path):
    text = read(path)
    names = {next(n for n in found if n) for found in LOCAL_NAME.findall(USING.sub("", text))}
    return (names - TEST_MACROS) | set(TEST_CASE.findall(text))


def must_stand_alone(path):
    return ALONE.search(read(path)) is not None


def has_using(path):
    return USING.search(read(path)) is not None


def used_namespaces(path):
    return frozenset(USING.findall(read(path)))


def grouped(items, path_of=lambda item: item, size=8, paths_of=None):
    """Items in groups of at most SIZE files that define no file-level name in common, in the
    order given (an item joins the first group it fits); an item is one file (PATH_OF) or several
    that must share a group (PATHS_OF). Files with using-directives share a group only where they
    name the same namespaces, and their items come last."""
    if paths_of is None:
        paths_of = lambda item: [path_of(item)]  # noqa: E731
    groups = []
    for item in items:
        paths = paths_of(item)
        names = set().union(*(local_names(p) for p in paths))
        using = {used_namespaces(p) for p in paths if has_using(p)}
        for group in groups:
            if (group["files"] + len(paths) <= size and not group["names"] & names
                    and len(group["using"] | using) <= 1):
                break
        else:
            group = {"items": [], "files": 0, "names": set(), "using": set()}
            groups.append(group)
        group["items"].append(item)
        group["files"] += len(paths)
        group["names"].update(names)
        group["using"] |= using
    return [sorted(g["items"], key=lambda item: any(has_using(p) for p in paths_of(item)))
            for g in groups]


def group_lines(size, paths):
    """"GROUP FILE" for the files that share a group, "- FILE" for the others."""
    alone = [p for p in paths if must_stand_alone(p)]
    index, lines = 0, []
    for members in grouped([p for p in paths if p not in alone], size=size):
        if len(members) == 1:
            alone.extend(members)
            continue
        lines.extend(f"{index} {path}" for path in members)
        index += 1
    return lines + [f"- {path}" for path in alone]


def program_lines(size, programs):
    """"GROUP PROGRAM FILE" for the programs that share a group, "- PROGRAM FILE" for the others.
    PROGRAMS maps each program to its files. Where several files of a program have
    using-directives, they must name the same namespaces: the first then reaches only files that
    name them themselves."""
    def fits(program):
        files = programs[program]
        return (not any(must_stand_alone(p) for p in files)
                and len({used_namespaces(p) for p in files if has_using(p)}) <= 1)

    # A program's files with a using-directive come last.
    def files_of(program):
        return sorted(programs[program], key=has_using)

    alone = [p for p in programs if not fits(p)]
    index, lines = 0, []
    for members in grouped([p for p in programs if p not in alone], size=size, paths_of=files_of):
        if len(members) == 1:
            alone.extend(members)
            continue
        lines.extend(f"{index} {program} {path}" for program in members for path in files_of(program))
        index += 1
    return lines + [f"- {program} {path}" for program in alone for path in programs[program]]


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit():
        print("usage: source_groups.py SIZE FILE... | SIZE --targets LIST | SIZE --programs LIST",
              file=sys.stderr)
        return 2
    size = int(argv[1])
    if argv[2] not in ("--targets", "--programs"):
        print("\n".join(group_lines(size, argv[2:])))
        return 0
    # LIST holds "TARGET FILE" lines (each target's files grouped apart) or "KEY PROGRAM FILE"
    # lines (each key's programs grouped apart).
    keyed = {}
    with open(argv[3]) as f:
        for line in f.read().splitlines():
            if not line:
                continue
            if argv[2] == "--targets":
                key, path = line.split(" ", 1)
                keyed.setdefault(key, []).append(path)
            else:
                key, program, path = line.split(" ", 2)
                keyed.setdefault(key, {}).setdefault(program, []).append(path)
    for key, members in keyed.items():
        lines = group_lines(size, members) if argv[2] == "--targets" else program_lines(size, members)
        for line in lines:
            print(key, line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
