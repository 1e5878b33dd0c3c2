"""Speed of the talvik Python module on admitted patient care spells, side by
side in one run:
  - Grouper.group_frame (jobs=1) beside `talvik group --format csv --jobs 1`
    on the same rows (target: at most 1.3 x the command's time);
  - group_frame with jobs=N beside jobs=1 (target: at least 0.8 x N);
  - talvik.dask.group on a LocalCluster of 4 worker processes beside 1.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py \\
        [--spells N] [--jobs N] [--command build/talvik] [--repeat R] [--no-dask]

Each time is the fastest of R runs (default 2): other work on the machine only
ever slows a run down. group_frame is timed from the frame to the result frame
(cells in and out included); the command from start to exit, reading and
writing files.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python", "tests"))

import talvik  # noqa: E402
from spells import apc_spells  # noqa: E402


def fastest(repeat, work):
    best = None
    for _ in range(repeat):
        started = time.perf_counter()
        work()
        took = time.perf_counter() - started
        best = took if best is None else min(best, took)
    return best


def cluster_time(frame, workers, repeat, partitions):
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    import talvik.dask

    with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                      host="127.0.0.1", dashboard_address="127.0.0.1:0") as cluster, \
            Client(cluster) as client:
        episodes = dd.from_pandas(frame, npartitions=partitions, sort=False).persist()
        talvik.dask.prepare(client)
        return fastest(repeat, lambda: client.compute(
            talvik.dask.group(episodes, mode="APC")).result())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spells", type=int, default=1000000)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--command", default=os.path.join(HERE, "..", "build", "talvik"))
    parser.add_argument("--repeat", type=int, default=2)
    parser.add_argument("--no-dask", action="store_true")
    options = parser.parse_args()

    print(f"load average before: {os.getloadavg()}")
    frame = apc_spells(options.spells)
    rows = len(frame)
    print(f"{options.spells} spells, {rows} episodes, {len(frame.columns)} columns")
    grouper = talvik.Grouper()
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "spells.csv")
        frame.to_csv(source, index=False)
        command = [options.command, "group", "-q", "--format", "csv", "--mode", "APC",
                   "--jobs", "1", "-o", os.path.join(folder, "out.csv"), source]
        command_time = fastest(options.repeat, lambda: subprocess.run(command, check=False))
    frame_time = fastest(options.repeat, lambda: grouper.group_frame(frame, mode="APC"))
    jobs_time = fastest(options.repeat,
                        lambda: grouper.group_frame(frame, mode="APC", jobs=options.jobs))
    print(f"talvik group --jobs 1:     {command_time:8.2f} s  {rows / command_time:10.0f} rows/s")
    print(f"group_frame jobs=1:        {frame_time:8.2f} s  {rows / frame_time:10.0f} rows/s"
          f"  ({frame_time / command_time:.2f} x the command; target <= 1.3)")
    print(f"group_frame jobs={options.jobs}:        {jobs_time:8.2f} s  {rows / jobs_time:10.0f} rows/s"
          f"  ({frame_time / jobs_time:.2f} x jobs=1, {frame_time / jobs_time / options.jobs:.2f}"
          f" x {options.jobs}; target >= 0.8)")
    if not options.no_dask:
        one = cluster_time(frame, 1, options.repeat, 16)
        four = cluster_time(frame, 4, options.repeat, 16)
        print(f"LocalCluster 1 worker:     {one:8.2f} s  {rows / one:10.0f} rows/s")
        print(f"LocalCluster 4 workers:    {four:8.2f} s  {rows / four:10.0f} rows/s"
              f"  ({one / four:.2f} x 1 worker)")
    print(f"load average after: {os.getloadavg()}")


if __name__ == "__main__":
    main()
