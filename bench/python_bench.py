"""Speed of the talvik Python module on admitted patient care spells, side by
side in one run, for each frame size given:
  - Grouper.group_frame (jobs=1) beside `talvik group --format csv --jobs 1`
    on the same rows (target: at most 1.3 x the command's time);
  - group_frame with jobs=N (default 8) beside jobs=1 (target: at least
    0.75 x N, 6 times as fast at 8 threads);
  - talvik.dask.group on a LocalCluster of 4 worker processes beside 1, on the
    first --dask-spells spells (default 200,000: the shuffle of a frame held
    by the client is slow to set up beyond that).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py \\
        [--spells N [N ...]] [--jobs N] [--command build/talvik] [--repeat R]
        [--no-dask] [--dask-spells N] [--tariffs DIR]

With --tariffs DIR every work prices as well: the grouper is
Grouper(tariffs=DIR) and the command runs with --tariffs DIR, so the ratios
are those of priced output.

Each time is the median of R runs (default 5), the works run in turn so that
each meets the same load (the machine is shared: other work slows a run down
for a while, and the median of interleaved runs weighs every work alike).
group_frame is timed from the frame to the result frame (cells in and out
included); the command from start to exit, reading and writing files.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python", "tests"))

import talvik  # noqa: E402
from spells import apc_spells  # noqa: E402


def side_by_side(repeat, *works):
    """The median time of each work, run in turn `repeat` times."""
    times = [[] for _ in works]
    for _ in range(repeat):
        for i, work in enumerate(works):
            started = time.perf_counter()
            result = work()
            times[i].append(time.perf_counter() - started)
            del result  # freed outside the time, as the command's output is
    return [statistics.median(taken) for taken in times]


def cluster_times(frame, workers, repeat, partitions, tariffs):
    """talvik.dask.group on a LocalCluster: a frame to shuffle on the spell
    key, and one indexed by it (its partitions hold whole spells)."""
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    import talvik.dask

    with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                      host="127.0.0.1", dashboard_address="127.0.0.1:0") as cluster, \
            Client(cluster) as client:
        shuffled = dd.from_pandas(frame, npartitions=partitions, sort=False).persist()
        indexed = dd.from_pandas(frame.set_index("SpellId"), npartitions=partitions,
                                 sort=True).persist()
        talvik.dask.prepare(client, tariffs=tariffs)
        return side_by_side(
            repeat,
            lambda: client.compute(talvik.dask.group(shuffled, mode="APC",
                                                     tariffs=tariffs)).result(),
            lambda: client.compute(talvik.dask.group(indexed, mode="APC",
                                                     tariffs=tariffs)).result())


def frame_times(grouper, frame, spells, options):
    """group_frame with one job and with options.jobs beside the command."""
    rows = len(frame)
    priced = f", priced with {options.tariffs}" if options.tariffs else ""
    print(f"{spells} spells, {rows} episodes, {len(frame.columns)} columns{priced}")
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "spells.csv")
        frame.to_csv(source, index=False)
        command = [options.command, "group", "-q", "--format", "csv", "--mode", "APC",
                   "--jobs", "1", "-o", os.path.join(folder, "out.csv"), source]
        if options.tariffs:
            command[2:2] = ["--tariffs", options.tariffs]
        grouper.group_frame(frame.iloc[:1000], mode="APC", jobs=options.jobs)  # tables for jobs
        command_time, frame_time, jobs_time = side_by_side(
            options.repeat, lambda: subprocess.run(command, check=True),
            lambda: grouper.group_frame(frame, mode="APC"),
            lambda: grouper.group_frame(frame, mode="APC", jobs=options.jobs))
    jobs = options.jobs
    print(f"  talvik group --jobs 1: {command_time:8.3f} s  {rows / command_time:10.0f} rows/s")
    print(f"  group_frame jobs=1:    {frame_time:8.3f} s  {rows / frame_time:10.0f} rows/s"
          f"  ({frame_time / command_time:.2f} x the command; target <= 1.3)")
    print(f"  group_frame jobs={jobs}:{' ' * (4 - len(str(jobs)))}{jobs_time:8.3f} s"
          f"  {rows / jobs_time:10.0f} rows/s  ({frame_time / jobs_time:.2f} x jobs=1;"
          f" target >= {0.75 * jobs:.2g})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spells", type=int, nargs="+", default=[200000, 1000000])
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--command", default=os.path.join(HERE, "..", "build", "talvik"))
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--no-dask", action="store_true")
    parser.add_argument("--dask-spells", type=int, default=200000)
    parser.add_argument("--tariffs", help="price with the tariff set in this folder")
    options = parser.parse_args()

    print(f"load average before: {os.getloadavg()}")
    grouper = talvik.Grouper(tariffs=options.tariffs)
    for spells in options.spells:
        frame_times(grouper, apc_spells(spells), spells, options)
    if not options.no_dask:
        spells = min(min(options.spells), options.dask_spells)
        frame = apc_spells(spells)
        rows = len(frame)
        print(f"LocalCluster: {spells} spells, {rows} episodes")
        one = cluster_times(frame, 1, options.repeat, 16, options.tariffs)
        four = cluster_times(frame, 4, options.repeat, 16, options.tariffs)
        for i, kind in enumerate(("shuffled on the key", "indexed by the key")):
            print(f"LocalCluster, {kind}: 1 worker {one[i]:8.2f} s, 4 workers {four[i]:8.2f} s"
                  f"  ({one[i] / four[i]:.2f} x 1 worker; {rows / four[i]:.0f} rows/s)")
    print(f"load average after: {os.getloadavg()}")


if __name__ == "__main__":
    main()
