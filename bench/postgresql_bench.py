"""Episodes grouped per second by talvik.group_spell in PostgreSQL, serial
and with parallel workers, beside talvik group on the same rows; and spells
priced per second by talvik.price, beside talvik.group of the same requests
and talvik group --tariffs of them as JSON lines.

A server of its own (tests/database/postgresql_server.py) holds a table of
generated admitted spells (the APC examples, each with its own Id and most
with other ages and lengths of stay), hash-partitioned by spell; the same rows
are written as a CSV extract for the command. A second table holds each
spell's request (jsonb), and the same requests are written as JSON lines for
the command. Each figure is the fastest of --repeat runs: the query's
execution time as EXPLAIN ANALYZE gives it (the rows are grouped but not
sent), the command's wall time.

Usage: python3 bench/postgresql_bench.py [--episodes N] [--workers 0,4,7]
       [--jobs 1,8,15] [--partitions 64] [--only spells|prices] [--build build]"""

import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "database"))
from postgresql_server import PostgresServer, stop_on_termination  # noqa: E402
from records import (apc_copy_lines, apc_csv_rows, apc_spells, apc_table_sql,  # noqa: E402
                     copy_text, request_line)

QUERY = ('SELECT "SpellId", talvik.group_spell(\'APC\', to_jsonb(e) ORDER BY episode_no)'
         ' FROM apc_episodes e GROUP BY "SpellId"')
# Each spell's request, grouped alone and grouped and priced, in the workers
# of a parallel scan.
SCAN = "SET min_parallel_table_scan_size = 0;"
REQUEST_QUERIES = [("talvik.group(request)", "SELECT talvik.group(request) FROM apc_requests"),
                   ("talvik.price(request)", "SELECT talvik.price(request) FROM apc_requests")]


def query_seconds(server, workers, query=QUERY, settings=""):
    plan = json.loads(server.psql(
        "SET enable_partitionwise_aggregate = on;"
        f"SET max_parallel_workers_per_gather = {workers};"
        "SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET work_mem = '256MB';"
        f"{settings}"
        # JIT would compile the query in every process (seconds) for no gain.
        "SET jit = off;"
        f"EXPLAIN (ANALYZE, TIMING OFF, FORMAT JSON) {query}").stdout)[0]
    return plan["Execution Time"] / 1000, launched(plan["Plan"])


def launched(plan):
    return plan.get("Workers Launched", 0) + sum(launched(p) for p in plan.get("Plans", []))


def command_seconds(options, source, jobs, folder, csv_mode=True, tariffs=False):
    command = [os.path.join(options.build, "talvik"), "group", "-q", "--jobs", str(jobs),
               "-o", os.path.join(folder, "grouped.out"), source]
    if csv_mode:
        command += ["--format", "csv", "--mode", "APC"]
    if tariffs:
        command += ["--tariffs", os.path.join(options.build, "tariffs", "demo")]
    start = time.perf_counter()
    # Its warning about the column episode_no, which no item takes, is expected.
    result = subprocess.run(command, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"talvik group failed: {result.stderr}")
    return seconds


def group_spells(options, server, spells, workers, folder):
    source = os.path.join(folder, "episodes.csv")
    with open(source, "w", newline="", encoding="utf-8") as out:
        csv.writer(out, lineterminator="\n").writerows(apc_csv_rows(spells))
    server.psql(apc_table_sql(options.partitions) + "COPY apc_episodes FROM STDIN;",
                stdin="".join(apc_copy_lines(spells)) + "\\.\n")
    server.psql("VACUUM ANALYZE apc_episodes")
    print(f"{len(spells)} spells, {options.episodes} episodes, {options.partitions} partitions")
    query_seconds(server, 0)  # the table in the cache
    for count in workers:
        runs = [query_seconds(server, count) for _ in range(options.repeat)]
        seconds, started = min(runs)
        print(f"talvik.group_spell, {count:2d} workers ({started:2d} launched):"
              f" {seconds:7.2f} s {options.episodes / seconds:10.0f} episodes/s")
    for jobs in [int(j) for j in options.jobs.split(",")]:
        seconds = min(command_seconds(options, source, jobs, folder)
                      for _ in range(options.repeat))
        print(f"talvik group --mode APC --jobs {jobs:2d}:    "
              f" {seconds:7.2f} s {options.episodes / seconds:10.0f} episodes/s")


def price_requests(options, server, spells, workers, folder):
    lines = [request_line("APC", spell) for spell in spells]
    source = os.path.join(folder, "requests.jsonl")
    with open(source, "w", encoding="utf-8") as out:
        out.writelines(line + "\n" for line in lines)
    server.psql("CREATE TABLE apc_requests (request jsonb); COPY apc_requests FROM STDIN;",
                stdin="".join(copy_text(line) + "\n" for line in lines) + "\\.\n")
    server.psql("VACUUM ANALYZE apc_requests")
    print(f"{len(spells)} requests of {options.episodes} episodes")
    for name, query in REQUEST_QUERIES:
        query_seconds(server, 0, query, SCAN)  # the table in the cache, the sets loaded
        for count in workers:
            runs = [query_seconds(server, count, query, SCAN) for _ in range(options.repeat)]
            seconds, started = min(runs)
            print(f"{name}, {count:2d} workers ({started:2d} launched):"
                  f" {seconds:7.2f} s {len(spells) / seconds:10.0f} spells/s")
    for jobs in [int(j) for j in options.jobs.split(",")]:
        for tariffs in (False, True):
            seconds = min(command_seconds(options, source, jobs, folder, False, tariffs)
                          for _ in range(options.repeat))
            print(f"talvik group{' --tariffs' if tariffs else '          '} --jobs {jobs:2d}:"
                  f" {seconds:7.2f} s {len(spells) / seconds:10.0f} spells/s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--episodes", type=int, default=1000000)
    parser.add_argument("--workers", default="0,4,7",
                        help="parallel workers per query, comma-separated")
    parser.add_argument("--jobs", default="1,8,15", help="talvik group --jobs, comma-separated")
    parser.add_argument("--partitions", type=int, default=64)
    parser.add_argument("--only", choices=("spells", "prices"),
                        help="only the spells grouped from rows, or only the requests priced")
    parser.add_argument("--repeat", type=int, default=2)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--pg-config", default="pg_config")
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    stop_on_termination()

    print(f"load average before: {os.getloadavg()}")
    spells = apc_spells(options.episodes)
    workers = [int(w) for w in options.workers.split(",")]
    settings = {"max_worker_processes": max(workers) + 4, "max_parallel_workers": max(workers),
                "shared_buffers": "'1GB'"}
    with tempfile.TemporaryDirectory() as folder, \
            PostgresServer(options.build, options.pg_config, settings) as server:
        server.psql("CREATE EXTENSION talvik;")
        if options.only != "prices":
            group_spells(options, server, spells, workers, folder)
        if options.only != "spells":
            price_requests(options, server, spells, workers, folder)
    print(f"load average after: {os.getloadavg()}")


if __name__ == "__main__":
    main()
