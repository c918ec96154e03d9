#!/usr/bin/env python3
"""Samples the resident memory of a process tree from /proc until its root ends, for the
memory that GNU time's %M leaves out: %M is the peak of one process (the largest of the
process and its reaped children), never the sum over processes that run at the same time.

Usage: bench/sample-tree-rss.py [--interval-ms 20] [--count quarrow] [--name quarrow-smb-helper]
                                 PID

PID is typically a wrapper (GNU time, timeout) of the program. Prints one line: the peak of
the summed RSS of the processes in the tree of PID whose name starts with --count (sampled),
and for the descendants whose name starts with --name: how many were seen, the largest peak
of one (VmHWM) and the sum of their peaks. Stops when PID has ended (or is a zombie).
"""
import argparse
import os
import time


def read_stat(pid):
    """(state, ppid, name) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return fields[0], int(fields[1]), name


def memory_kib(pid):
    """(VmRSS, VmHWM) in KiB; zeros when gone or not readable."""
    rss = hwm = 0
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
                elif line.startswith("VmHWM:"):
                    hwm = int(line.split()[1])
    except OSError:
        pass
    return rss, hwm


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--interval-ms", type=float, default=20)
    parser.add_argument("--count", default="quarrow")
    parser.add_argument("--name", default="quarrow-smb-helper")
    parser.add_argument("pid", type=int)
    args = parser.parse_args()
    # /proc/PID/stat shows at most 15 characters of the name.
    prefix = args.name[:15]

    peak_total = 0
    helper_peaks = {}  # (pid, start order) -> largest VmHWM seen
    while True:
        root = read_stat(args.pid)
        if root is None or root[0] in "ZX":
            break
        children = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                stat = read_stat(int(entry))
                if stat:
                    children.setdefault(stat[1], []).append((int(entry), stat[2]))
        total = 0
        todo = [(args.pid, root[2])]
        while todo:
            pid, name = todo.pop()
            rss, hwm = memory_kib(pid)
            if name.startswith(args.count[:15]):
                total += rss
            if pid != args.pid and name.startswith(prefix):
                helper_peaks[pid] = max(helper_peaks.get(pid, 0), hwm)
            todo.extend(children.get(pid, []))
        peak_total = max(peak_total, total)
        time.sleep(args.interval_ms / 1000)

    print(f"peak of the summed RSS of the {args.count}* processes {peak_total} KiB (sampled "
          f"every {args.interval_ms:g} ms); "
          f"{len(helper_peaks)} {args.name} processes seen, largest peak "
          f"{max(helper_peaks.values(), default=0)} KiB, sum of their peaks "
          f"{sum(helper_peaks.values())} KiB")


if __name__ == "__main__":
    main()
