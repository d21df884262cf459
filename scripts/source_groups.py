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

import functools
import glob
import os
import re
import sys

# Names a source file may define for itself at file level (the house layout does not indent a
# namespace's contents): constants, types, names brought in by using-declarations, functions,
# globals, aliases and macros.
LOCAL_NAME = re.compile(
    r"\b(k[A-Z]\w*)\s*(?:\[\s*\])?\s*="
    r"|^(?:class|struct|union|enum(?:\s+class)?)\s+(?:\[\[\w+\]\]\s*)?([A-Za-z_]\w*)"
    r"|^using\s+(?!namespace\b)(?:typename\s+)?(?:\w+::)+(\w+)\s*;"
    r"|^[A-Za-z_][\w<>,*&: ]*?(?<!::)\b([A-Za-z_]\w*)\s*[(=;{\[]"
    r"|^\s*#\s*define\s+([A-Za-z_]\w*)", re.M)
# A macro defined before the last include can change what a header means for this file alone
# (a header already read by an earlier file of the group is not read again).
ALONE = re.compile(r"^\s*#\s*define\b[\s\S]*^\s*#\s*include\b", re.M)
# A file-level using-directive reaches the files after it: a group reads the files that have one
# last, and takes them only where they all name the same namespaces (each of those files would
# see the others' directives, which are its own). The names such a directive brings in must not
# be defined at file level by another file of the group either: a name of the shared anonymous
# namespace would hide them. Those names are read from our headers' blocks of that namespace; a
# file that uses a namespace found in none stands alone.
USING = re.compile(r"^using\s+namespace\s+([\w:]+)", re.M)
NAMESPACE_BLOCK = re.compile(r"^namespace\s+(\w+)\s*\{", re.M)
ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
HEADER_FOLDERS = ("code", "tools", "tests")
# A test case defines its suite's name for the whole program (GoogleTest joins the suite's cases
# from every file): two files with a suite in common stay apart. The macro itself is no name.
TEST_CASE = re.compile(r"^(?:TEST|TEST_F)\(\s*(\w+)\s*,", re.M)
TEST_MACROS = {"TEST", "TEST_F"}


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def names_in(text):
    names = {next(n for n in found if n) for found in LOCAL_NAME.findall(USING.sub("", text))}
    return (names - TEST_MACROS) | set(TEST_CASE.findall(text))


def local_names(path):
    return names_in(read(path))


@functools.lru_cache(maxsize=None)
def headers(folder):
    """Our headers, and those beside a file in FOLDER."""
    return [path for root in HEADER_FOLDERS
            for path in glob.glob(os.path.join(ROOT, root, "**", "*.h"), recursive=True)
            ] + glob.glob(os.path.join(folder, "*.h"))


@functools.lru_cache(maxsize=None)
def namespace_names(namespace, folder):
    """The file-level names of NAMESPACE's blocks in the headers, or None where no header has
    one."""
    names = None
    for header in headers(folder):
        text = read(header)
        for block in NAMESPACE_BLOCK.finditer(text):
            if block.group(1) == namespace:
                names = (names or set()) | names_in(text[block.end():block_end(text, block.end())])
    return names


CODE_NOISE = re.compile(r'//[^\n]*|/\*[\s\S]*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')


def block_end(text, start):
    """Where the block whose opening brace ends just before START closes (comments and literals
    skipped)."""
    depth = 1
    position = start
    for match in re.finditer(r"[{}]|" + CODE_NOISE.pattern, text[start:]):
        token = match.group(0)
        position = start + match.start()
        if token == "{":
            depth += 1
        elif token == "}":
            depth -= 1
            if depth == 0:
                return position
    return len(text)


def imported_names(path):
    """The names that the file's using-directives bring in (None when one is not known)."""
    names = set()
    for namespace in used_namespaces(path):
        found = namespace_names(namespace, os.path.dirname(os.path.abspath(path)))
        if found is None:
            return None
        names |= found
    return names


def must_stand_alone(path):
    return ALONE.search(read(path)) is not None or imported_names(path) is None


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
        imported = set().union(*(imported_names(p) or set() for p in paths))
        for group in groups:
            if (group["files"] + len(paths) <= size and not group["names"] & names
                    and len(group["using"] | using) <= 1
                    and not group["names"] & imported and not group["imported"] & names):
                break
        else:
            group = {"items": [], "files": 0, "names": set(), "using": set(), "imported": set()}
            groups.append(group)
        group["items"].append(item)
        group["files"] += len(paths)
        group["names"].update(names)
        group["using"] |= using
        group["imported"] |= imported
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
