#!/usr/bin/env python3
"""Times shell commands side by side: one run of each in turn, round after round, so that a
machine whose load changes meanwhile weighs on all of them alike. Prints each command's median
wall time and user+system CPU time (the work it did whatever the load), the median of the
per-round ratios to the first command, and the load average.

Usage: bench/alternate.py [--rounds N] [--warmup N] [--prepare CMD] NAME COMMAND [NAME COMMAND ...]
Each COMMAND is run by the shell with its output thrown away. --prepare runs, untimed, before
every command whose NAME starts with '+' (the '+' is not printed).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(command):
    """Wall time, user+system CPU time of the command and its children, and whether it failed."""
    start = time.monotonic()
    process = subprocess.Popen(command, shell=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, status != 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1, help="untimed rounds first")
    parser.add_argument("--prepare", help="untimed command run before each '+NAME' command")
    parser.add_argument("pairs", nargs="+", help="NAME COMMAND, repeated")
    args = parser.parse_args()
    if len(args.pairs) % 2:
        parser.error("every command needs a name")
    names, commands = args.pairs[0::2], args.pairs[1::2]
    prepared = [name.startswith("+") for name in names]
    names = [name.removeprefix("+") for name in names]
    results = [[] for _ in commands]
    loads = [os.getloadavg()[0]]
    for round_ in range(args.warmup + args.rounds):
        for i, command in enumerate(commands):
            if prepared[i] and args.prepare:
                subprocess.run(args.prepare, shell=True, stdout=subprocess.DEVNULL)
            outcome = run(command)
            if round_ >= args.warmup:
                results[i].append(outcome)
        loads.append(os.getloadavg()[0])
    for name, series in zip(names, results):
        walls = [wall for wall, _, _ in series]
        failures = sum(failed for _, _, failed in series)
        note = f", {failures} failed" if failures else ""
        print(f"  {name}: wall median {statistics.median(walls):.3f} s "
              f"(min {min(walls):.3f}, max {max(walls):.3f}), user+sys median "
              f"{statistics.median(cpu for _, cpu, _ in series):.3f} s{note}")
    for name, series in zip(names[1:], results[1:]):
        ratios = [wall / first[0] for (wall, _, _), first in zip(series, results[0])]
        print(f"  median ratio {name} / {names[0]} = {statistics.median(ratios):.2f} "
              f"over {args.rounds} rounds")
    print(f"  load average meanwhile: {min(loads):.2f} to {max(loads):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
