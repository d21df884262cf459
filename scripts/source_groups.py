#!/usr/bin/env python3
"""Sources that can be read as one unit: groups of files that define no file-level name in common.

The naming check reads a group with one clang-tidy run, and the -Werror tree compiles a library's
sources a group at a time (CMake's unity build), since most of either is parsing the headers the
files share. A name found by mistake only splits a group; a name missed would break the group, so
the patterns below err towards finding too many.

Command line: source_groups.py SIZE FILE... prints "GROUP FILE" for each file, GROUP counting
from 0, or "- FILE" for a file compiled alone; source_groups.py SIZE --targets LIST reads
"TARGET FILE" lines and prints "TARGET GROUP FILE" (or "TARGET - FILE"), each target apart.
"""

import re
import sys

# Names a source file may define for itself at file level (the house layout does not indent a
# namespace's contents): constants, functions, globals, types, aliases and macros.
LOCAL_NAME = re.compile(
    r"\b(k[A-Z]\w*)\s*(?:\[\s*\])?\s*="
    r"|^[A-Za-z_][\w<>,*& ]*?\b([A-Za-z_]\w*)\s*[(=;{\[]"
    r"|^(?:class|struct|union|enum(?:\s+class)?)\s+(?:\[\[\w+\]\]\s*)?([A-Za-z_]\w*)"
    r"|^\s*#\s*define\s+([A-Za-z_]\w*)", re.M)
# A macro defined before the last include can change what a header means for this file alone
# (a header already read by an earlier file of the group is not read again); a file-level
# using-directive would reach the files after it.
ALONE = re.compile(r"^\s*#\s*define\b[\s\S]*^\s*#\s*include\b|^using\s+namespace\b", re.M)


def local_names(path):
    with open(path, errors="replace") as f:
        return {next(n for n in found if n) for found in LOCAL_NAME.findall(f.read())}


def must_stand_alone(path):
    with open(path, errors="replace") as f:
        return ALONE.search(f.read()) is not None


def grouped(items, path_of=lambda item: item, size=8):
    """Items in groups of at most SIZE whose files define no file-level name in common, in the
    order given (a file joins the first group it fits)."""
    groups = []
    for item in items:
        names = local_names(path_of(item))
        for group in groups:
            if len(group[0]) < size and not group[1] & names:
                group[0].append(item)
                group[1].update(names)
                break
        else:
            groups.append(([item], set(names)))
    return [members for members, _ in groups]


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


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit():
        print("usage: source_groups.py SIZE FILE... | SIZE --targets LIST", file=sys.stderr)
        return 2
    size = int(argv[1])
    if argv[2] != "--targets":
        print("\n".join(group_lines(size, argv[2:])))
        return 0
    # LIST holds "TARGET FILE" lines; each target's files are grouped apart.
    targets = {}
    with open(argv[3]) as f:
        for line in f.read().splitlines():
            if line:
                target, path = line.split(" ", 1)
                targets.setdefault(target, []).append(path)
    for target, paths in targets.items():
        for line in group_lines(size, paths):
            print(target, line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
