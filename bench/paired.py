#!/usr/bin/env python3
"""Times two whole commands in turn, A B A B ..., and prints the CPU time
(user + system, the kernel's own accounting of each finished process) of
each, and the median of the pair ratios A/B. Pairing keeps a ratio meaningful
while the machine's speed drifts; quote the median, min and max show the
spread. Each command is one shell string, its output thrown away:

    taskset -c 1 python3 bench/paired.py -n 31 \\
      'lcg_random --seed 1 --count 10000000 --numbered' \\
      'lcg_random --seed 1 --count 10000000'
"""
import argparse
import os
import statistics
import subprocess


def cpu_seconds(command):
    """CPU seconds of one run of COMMAND under sh -c, the shell's included."""
    proc = subprocess.Popen(["sh", "-c", "exec " + command], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise SystemExit(f"{command!r} ended with status {proc.returncode}")
    return usage.ru_utime + usage.ru_stime


def spread(values):
    return f"{min(values):.4f} {statistics.median(values):.4f} {max(values):.4f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-n", type=int, default=21, help="counted pairs (default 21)")
    parser.add_argument("--warmup", type=int, default=1, help="pairs not counted, first (default 1)")
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()
    a, b = [], []
    for i in range(args.warmup + args.n):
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
