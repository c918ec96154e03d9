#!/usr/bin/env python3
"""Runs commands side by side in rounds, one after the other in each round, and prints for each
the median wall time and user+system CPU time, the ratio of each median wall time to the first
command's, and the load average before and after. Alternating keeps a busy machine's changing
load from favouring one command; the CPU time shows the work each did whatever the load.

Usage: bench/alternate.py [--rounds N] [--warmup N] NAME COMMAND [NAME COMMAND ...]
Each COMMAND is run by the shell with its output thrown away.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.monotonic()
    process = subprocess.Popen(command, shell=True, stdout=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    if len(args.pairs) % 2 != 0:
        parser.error("every command needs a name")
    commands = list(zip(args.pairs[0::2], args.pairs[1::2]))
    load_before = os.getloadavg()
    for _ in range(args.warmup):
        for _, command in commands:
            run(command)
    results = {name: [] for name, _ in commands}
    for _ in range(args.rounds):
        for name, command in commands:
            results[name].append(run(command))
    load_after = os.getloadavg()
    first = statistics.median(wall for wall, _ in results[commands[0][0]])
    for name, _ in commands:
        walls = [wall for wall, _ in results[name]]
        cpus = [cpu for _, cpu in results[name]]
        wall = statistics.median(walls)
        print(f"  {name}: wall median {wall:.3f} s (min {min(walls):.3f}), "
              f"user+sys median {statistics.median(cpus):.3f} s, "
              f"{wall / first:.2f}x the first")
    print(f"  {args.rounds} rounds; load average before {load_before[0]:.2f}, "
          f"after {load_after[0]:.2f}")


if __name__ == "__main__":
    sys.exit(main())
