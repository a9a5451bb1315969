#!/usr/bin/env python3
"""Times two whole commands in turn, A B A B ..., and prints the CPU time
(user + system, the kernel's own accounting of each finished process) of
each, and the median of the pair ratios A/B. Pairing keeps a ratio meaningful
while the machine's speed drifts; quote the median, min and max show the
spread. Each command is one shell string, its output thrown away:

    taskset -c 1 python3 bench/paired.py -n 31 \\
      'lcg_random --seed 1 --count 10000000 --numbered' \\
      'lcg_random --seed 1 --count 10000000'

A program's speed can depend on where its file's pages lie in physical
memory (seen: numbered lines 7.1 to 9.1 ms over reloads of one file), which
stays the same while the file is cached. --fresh FILE (repeatable) drops it
from the page cache before each pair and runs each command once untimed, so
that every pair sees the programs at a new place and the figures average
over places.
"""
import argparse
import os
import statistics
import subprocess


def cpu_seconds(command):
    """CPU seconds of one run of COMMAND under sh -c, the shell's included."""
    proc = subprocess.Popen(["sh", "-c", "exec " + command], stdout=subprocess.DEVNULL)
    # Reaped here for its resource usage; Popen is told, so it waits no more.
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise SystemExit(f"{command!r} ended with status {proc.returncode}")
    return usage.ru_utime + usage.ru_stime


def drop_cached(path):
    """Asks the kernel to drop PATH's pages from the page cache."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def spread(values):
    return f"{min(values):.4f} {statistics.median(values):.4f} {max(values):.4f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-n", type=int, default=21, help="counted pairs (default 21)")
    parser.add_argument("--warmup", type=int, default=1, help="pairs not counted, first (default 1)")
    parser.add_argument("--fresh", action="append", default=[], metavar="FILE",
                        help="a file dropped from the page cache before each pair (a program; repeatable)")
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()
    for path in args.fresh:
        if not os.access(path, os.R_OK):
            parser.error(f"--fresh {path}: not a readable file")
    a, b = [], []
    for i in range(args.warmup + args.n):
        if args.fresh:
            for path in args.fresh:
                drop_cached(path)
            cpu_seconds(args.a), cpu_seconds(args.b)
        ta, tb = cpu_seconds(args.a), cpu_seconds(args.b)
        if i >= args.warmup:
            a.append(ta)
            b.append(tb)
    print("            min    median max")
    print("A cpu s   ", spread(a))
    print("B cpu s   ", spread(b))
    print("A/B cpu   ", spread([x / y for x, y in zip(a, b)]))


if __name__ == "__main__":
    main()
