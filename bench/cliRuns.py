#!/usr/bin/env python3
"""Times duzidu-cli's info and copy against a plain walk over the file's bytes (walkFile), on the
demo song and generated songs of 1 and 10 million events: each program is run RUNS times in turn
and the median wall-clock and CPU time (user + system, from the child's own accounting) of a run
is given, with the ratio to the walk on the same song in the same run.

    bench/cliRuns.py BUILD_DIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv):
    start = time.monotonic()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv} failed")
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cli, walk = os.path.join(build, "duzidu-cli"), os.path.join(build, "walkFile")
    with tempfile.TemporaryDirectory() as folder:
        songs = [("demo", os.path.join(folder, "demo.mid"))]
        subprocess.run([cli, "demo", songs[0][1]], check=True)
        for name, events in (("1M", 1000000), ("10M", 10000000)):
            path = os.path.join(folder, name + ".mid")
            subprocess.run([os.path.join(build, "makeSongFile"), path, str(events), "16"],
                           check=True)
            songs.append((name, path))
        out = os.path.join(folder, "copy.mid")
        for name, path in songs:
            commands = {"walk": [walk, path], "info": [cli, "info", path],
                        "copy": [cli, "copy", path, out]}
            times = {key: [] for key in commands}
            for _ in range(runs):
                for key, argv in commands.items():
                    times[key].append(run(argv))
            walkWall = statistics.median(t[0] for t in times["walk"])
            walkCpu = statistics.median(t[1] for t in times["walk"])
            for key in commands:
                wall = statistics.median(t[0] for t in times[key])
                cpu = statistics.median(t[1] for t in times[key])
                print(f"{name:5} {key:5} wall {wall:8.1f} ms ({wall / walkWall:5.1f}x)"
                      f"  cpu {cpu:8.1f} ms ({cpu / max(walkCpu, 0.5):5.1f}x)")
    print("load average:", " ".join(f"{x:.1f}" for x in os.getloadavg()))


main()
