#!/usr/bin/env python3
"""What each ctest entry of a build runs: its properties and the GoogleTest cases it selects.

    scripts/ctest-entries.py BUILD_DIR [BUILD_DIR_2]

With one build directory it prints, per ctest entry, its properties (environment, timeout,
labels, ..., with the source and build folders written as <src> and <build>), its command with
the executable written as <exe>, and the tests its executable lists for its filter
(--gtest_list_tests). With two it compares the two builds entry by entry, and exits non-zero on a
difference: how a change in the way the tests are built (say, several test programs merged into
one) can be checked to run every entry's tests and only them, as before.
"""
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Options that choose which of an executable's tests an entry runs; they are compared through the
# list of tests they select.
SELECTING_OPTIONS = ("--ecs_part=", "--ecs_part_sources=")


def source_dir(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
                return line.split("=", 1)[1].strip()
    raise SystemExit(f"{build}: no CMakeCache.txt")


def normalise(text, build, src):
    return text.replace(build, "<build>").replace(src, "<src>")


def is_test_program(path, build):
    return path.startswith(build + "/tests/") and os.path.isfile(path) and os.access(path, os.X_OK) \
        and open(path, "rb").read(4) == b"\x7fELF"


def listed_tests(command, environment):
    env = dict(os.environ)
    for item in environment:
        key, _, value = item.partition("=")
        env[key] = value
    # Listing needs no window; the offscreen platform spares the X server the wrappers start.
    env["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run(command + ["--gtest_list_tests"], env=env, capture_output=True, text=True,
                            timeout=120)
    if result.returncode != 0:
        return [f"<exit {result.returncode}>"]
    tests, suite = [], ""
    for line in result.stdout.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        else:
            tests.append(suite + line.split("#")[0].strip())
    return sorted(tests)


def entries(build):
    build = os.path.realpath(build)
    src = source_dir(build)
    shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                           check=True)
    out = {}
    jobs = {}
    with ThreadPoolExecutor(max_workers=3) as pool:
        for test in json.loads(shown.stdout)["tests"]:
            name = test["name"]
            properties = {p["name"]: p["value"] for p in test.get("properties", [])
                          if p["name"] not in ("WORKING_DIRECTORY",)}
            environment = properties.get("ENVIRONMENT", [])
            command = test.get("command", [])
            exe = next((i for i, part in enumerate(command) if is_test_program(part, build)), None)
            shown_command = [normalise(part, build, src) for part in command]
            if exe is not None:
                shown_command[exe] = "<exe>"
                shown_command = [part for part in shown_command if not part.startswith(SELECTING_OPTIONS)]
                jobs[name] = pool.submit(listed_tests, command[exe:], environment)
            out[name] = {"properties": normalise(json.dumps(properties, sort_keys=True), build, src),
                         "command": " ".join(shown_command)}
        for name, job in jobs.items():
            out[name]["tests"] = job.result()
    return out


def main():
    if len(sys.argv) == 2:
        for name, entry in sorted(entries(sys.argv[1]).items()):
            print(name)
            print("  command    " + entry["command"])
            print("  properties " + entry["properties"])
            for test in entry.get("tests", []):
                print("    " + test)
        return 0
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before, after = entries(sys.argv[1]), entries(sys.argv[2])
    differences = 0
    for name in sorted(set(before) | set(after)):
        if name not in after or name not in before:
            print(f"{name}: only in {'the first' if name in before else 'the second'} build")
            differences += 1
            continue
        for key in ("command", "properties", "tests"):
            if before[name].get(key) != after[name].get(key):
                differences += 1
                print(f"{name}: {key} differs\n  first:  {before[name].get(key)}\n  second: {after[name].get(key)}")
    counted = sum(len(entry.get("tests", [])) for entry in after.values())
    print(f"{len(after)} entries, {sum('tests' in e for e in after.values())} of them GoogleTest programs "
          f"running {counted} tests in all; {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
