#!/usr/bin/env python3
"""Lists the library's routines that no test entered, from the counts of one or more coverage builds.

    never_entered.py OUTPUT BUILD:GCOV...

Each BUILD is a build folder whose programs have run, and GCOV the gcov that matches its compiler. A routine is
entered if any build entered it. Every instance of a template counts as the one routine at its line. OUTPUT gets the
routines never entered, grouped by folder; the summary goes to standard output.
"""
import collections
import json
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def routines(build, gcov):
    """Yields (source, line, name, count) for every routine that the build compiled from the library's sources."""
    notes = []
    for folder, _, files in os.walk(os.path.join(build, "src")):
        notes += [os.path.abspath(os.path.join(folder, name)) for name in files if name.endswith(".gcno")]
    # Forty at a time: gcov reads each file on its own, and a long command line saves starting it per file.
    for start in range(0, len(notes), 40):
        run = subprocess.run([gcov, "--json-format", "--stdout", *notes[start:start + 40]], cwd=build,
                             capture_output=True, text=True, check=True)
        for document in run.stdout.splitlines():
            if not document.startswith("{"):
                continue
            for unit in json.loads(document)["files"]:
                source = os.path.relpath(os.path.join(build, unit["file"]), root)
                if not source.startswith(("src/", "include/")):
                    continue
                for routine in unit["functions"]:
                    yield source, routine["start_line"], routine["demangled_name"], routine["execution_count"]


def short(name):
    """The name without its arguments and template arguments, which the source line already tells apart."""
    depth, kept = 0, []
    for character in name:
        if character in "<(":
            depth += 1
        elif character in ">)":
            depth -= 1
        elif depth == 0:
            kept.append(character)
    return "".join(kept).strip()


def main():
    output, builds = sys.argv[1], [argument.rsplit(":", 1) for argument in sys.argv[2:]]
    counts, names = collections.Counter(), {}
    for build, gcov in builds:
        for source, line, name, count in routines(build, gcov):
            counts[source, line] += count
            names.setdefault((source, line), short(name))

    def folder(key):
        parts = key[0].split("/")
        return "/".join(parts[:3]) if parts[0] == "src" and len(parts) > 3 else os.path.dirname(key[0])

    never = sorted(key for key, count in counts.items() if count == 0)
    groups = collections.defaultdict(list)
    for key in never:
        groups[folder(key)].append(key)
    totals = collections.Counter(folder(key) for key in counts)

    with open(output, "w") as listing:
        for group in sorted(groups):
            listing.write(f"{group}: {len(groups[group])} of {totals[group]}\n")
            for source, line in groups[group]:
                listing.write(f"  {source}:{line}  {names[source, line]}\n")

    by_subsystem = collections.Counter(), collections.Counter()
    for key, count in counts.items():
        subsystem = "/".join(key[0].split("/")[:2])
        by_subsystem[0][subsystem] += 1
        by_subsystem[1][subsystem] += count == 0
    print(f"{len(never)} of {len(counts)} routines never entered")
    for subsystem in sorted(by_subsystem[0]):
        print(f"  {subsystem:24} {by_subsystem[1][subsystem]:5} of {by_subsystem[0][subsystem]}")
    print(f"The routines, by folder: {os.path.relpath(output, os.getcwd())}")


main()
