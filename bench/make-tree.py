#!/usr/bin/env python3
"""Builds the large benchmark tree from real data: the folder layout, file names and file sizes
of a system folder (default /usr), copied as many times as it takes to reach the wanted number
of files. Files are sparse, so the tree has the real apparent sizes but takes little disk.

Usage: bench/make-tree.py [--source /usr] [--files 470000] DEST
"""
import argparse
import os
import sys


def collect(source):
    folders, files = [], []
    for root, dirs, names in os.walk(source, followlinks=False):
        rel = os.path.relpath(root, source)
        folders.append(rel)
        for name in names:
            path = os.path.join(root, name)
            try:
                info = os.lstat(path)
            except OSError:
                continue
            if os.path.islink(path):
                continue
            files.append((os.path.join(rel, name), info.st_size))
    return folders, files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default="/usr")
    parser.add_argument("--files", type=int, default=470000)
    parser.add_argument("dest")
    args = parser.parse_args()
    if os.path.exists(os.path.join(args.dest, ".complete")):
        print(f"{args.dest} is already built", file=sys.stderr)
        return
    folders, files = collect(args.source)
    copies = max(1, -(-args.files // max(1, len(files))))
    made = 0
    for copy in range(copies):
        base = os.path.join(args.dest, f"copy{copy}")
        for folder in folders:
            os.makedirs(os.path.join(base, folder), exist_ok=True)
        for rel, size in files:
            if made >= args.files:
                break
            path = os.path.join(base, rel)
            with open(path, "wb") as out:
                out.truncate(size)
            made += 1
    open(os.path.join(args.dest, ".complete"), "w").close()
    print(f"{made} files in {copies} copies of {args.source} under {args.dest}", file=sys.stderr)


if __name__ == "__main__":
    main()
