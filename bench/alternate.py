#!/usr/bin/env python3
"""Times shell commands side by side: one run of each in turn, round after round, so that a
machine whose load changes meanwhile weighs on all of them alike. Prints each command's median
wall time, the median of the per-round ratios to the first command, and the load average.

Usage: bench/alternate.py --rounds N NAME COMMAND [NAME COMMAND ...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1, help="untimed rounds first")
    parser.add_argument("pairs", nargs="+", help="NAME COMMAND, repeated")
    args = parser.parse_args()
    if len(args.pairs) % 2 or len(args.pairs) < 4:
        parser.error("give at least two NAME COMMAND pairs")
    names, commands = args.pairs[0::2], args.pairs[1::2]
    times = [[] for _ in commands]
    failed = [0] * len(commands)
    loads = []
    for round_ in range(args.warmup + args.rounds):
        for i, command in enumerate(commands):
            start = time.monotonic()
            status = subprocess.run(command, shell=True, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            elapsed = time.monotonic() - start
            if round_ >= args.warmup:
                times[i].append(elapsed)
                failed[i] += status != 0
        loads.append(os.getloadavg()[0])
    for name, series, failures in zip(names, times, failed):
        note = f", {failures} failed" if failures else ""
        print(f"  {name}: median {statistics.median(series):.3f} s "
              f"(min {min(series):.3f}, max {max(series):.3f}{note})")
    for name, series in zip(names[1:], times[1:]):
        ratios = [t / first for t, first in zip(series, times[0])]
        print(f"  median ratio {name} / {names[0]} = {statistics.median(ratios):.2f} "
              f"over {args.rounds} rounds")
    print(f"  load average meanwhile: {min(loads):.2f} to {max(loads):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
