#!/usr/bin/env python3
"""Runs two or more commands in turn, several rounds, and prints for each the median wall time
and CPU time (user and system, the process and its threads) and its ratio to the first command.
Taking turns puts each command under the same load as the others, which a whole series of one
command before the next does not on a shared machine.

Usage: bench/alternate.py [--rounds N] [--prepare CMD] NAME=CMD NAME=CMD...
--prepare runs (unmeasured) before every command whose name is marked with a leading '+'.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import time


def measure(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--prepare", default="")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    named = []
    for text in args.commands:
        name, _, command = text.partition("=")
        named.append((name, command))
    # One unmeasured round warms the cache.
    for name, command in named:
        if name.startswith("+") and args.prepare:
            subprocess.run(args.prepare, shell=True, check=False)
        measure(command)
    walls = {name: [] for name, _ in named}
    cpus = {name: [] for name, _ in named}
    loads = []
    for _ in range(args.rounds):
        for name, command in named:
            if name.startswith("+") and args.prepare:
                subprocess.run(args.prepare, shell=True, check=False)
            wall, cpu = measure(command)
            walls[name].append(wall)
            cpus[name].append(cpu)
            loads.append(os.getloadavg()[0])
    first = named[0][0]
    base_wall = statistics.median(walls[first])
    base_cpu = statistics.median(cpus[first])
    for name, command in named:
        wall = statistics.median(walls[name])
        cpu = statistics.median(cpus[name])
        print(f"  {name.lstrip('+'):<12} wall median {wall * 1000:7.0f} ms ({wall / base_wall:.2f}x)"
              f"  CPU median {cpu * 1000:7.0f} ms ({cpu / base_cpu:.2f}x)"
              f"  [{command}]")
    print(f"  {args.rounds} rounds in turn; load average (1 min) during them: "
          f"min {min(loads):.2f}, median {statistics.median(loads):.2f}, max {max(loads):.2f}")


if __name__ == "__main__":
    sys.exit(main())
