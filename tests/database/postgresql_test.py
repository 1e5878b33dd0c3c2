"""The PostgreSQL extension in a server of its own (postgresql_server.py):
every example grouped, explained and priced as `talvik group` does it, spells
grouped from rows of every form, a large partitioned table grouped by
parallel workers, what a bad record, a set that does not prepare, a tariff
set with faults, a bad setting and a user who may not choose folders get,
and an installed version 1.0 updated to the newest.

Usage: postgresql_test.py --build BUILD_DIR [--pg-config PG_CONFIG]"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from postgresql_server import PostgresServer, stop_on_termination  # noqa: E402
from command_output import command_prices, command_responses  # noqa: E402
from records import (apc_copy_lines, apc_spells, apc_table_sql, copy_text,  # noqa: E402
                     episode_rows, example_requests, request_line)

OPTIONS = None

EM_REQUEST = ('{"Group":"EM","Spell":{"Id":"H1","Episodes":[{"Id":"1","Age":"40",'
              '"Invest":["13","03"],"Treat":["11","01"]}]}}')


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


class PostgresExtensionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PostgresServer(OPTIONS.build, OPTIONS.pg_config, settings={
            "max_worker_processes": 12, "max_parallel_workers": 8})
        cls.server.__enter__()
        cls.addClassCleanup(cls.server.stop)
        cls.requests = example_requests()
        cls.server.psql(
            "CREATE EXTENSION talvik;"
            "CREATE TABLE requests (n integer PRIMARY KEY, file text, request jsonb);"
            "COPY requests FROM STDIN;",
            stdin="".join(f"{n}\t{file}\t{copy_text(text)}\n"
                          for n, (file, text) in enumerate(cls.requests)) + "\\.\n")

    def grouped(self, sql):
        """Each row of the query: its key, then its response parsed."""
        return {key: json.loads(response) for key, response in self.server.rows(sql)}

    def test_every_example_groups_and_explains_as_the_command_does(self):
        lines = [text for _, text in self.requests]
        expected = command_responses(OPTIONS.build, lines)
        # The default set is the demonstration set installed with the
        # extension; parallel workers group some of the rows.
        query = "SELECT n, talvik.group(request) FROM requests"
        plan = json.loads(self.server.psql(
            PARALLEL_SCAN + f"EXPLAIN (ANALYZE, FORMAT JSON) {query}").stdout)
        self.assertGreater(workers_launched(plan[0]["Plan"]), 0, json.dumps(plan))
        grouped = self.grouped(PARALLEL_SCAN + query)
        self.assertEqual(len(grouped), len(lines))
        for n, (file, text) in enumerate(self.requests):
            self.assertEqual(grouped[str(n)], expected[n], f"{file}: {text}")
        expected = command_responses(OPTIONS.build, lines, "--explain")
        explained = self.grouped("SELECT n, talvik.explain(request) FROM requests")
        for n, (file, text) in enumerate(self.requests):
            self.assertEqual(explained[str(n)], expected[n], f"{file}: {text}")

    def test_every_example_prices_as_the_command_prices_it(self):
        lines = [text for _, text in self.requests]
        for options, explained in (((), "false"), (("--explain",), "true")):
            expected = command_prices(OPTIONS.build, lines, *options)
            # Among them prices, and reasons there is none (error groups,
            # methods the tariffs do not price).
            self.assertGreater(sum('"Total"' in price for price in expected), len(lines) // 4)
            self.assertGreater(sum('"Reasons"' in price for price in expected), 0)
            priced = self.server.rows(
                PARALLEL_SCAN + f"SELECT n, talvik.price_text(request, explained => {explained}),"
                f" talvik.price(request, NULL, 'demo', NULL, {explained}) FROM requests")
            self.assertEqual(len(priced), len(lines))
            for n, text, price in priced:
                file, request = self.requests[int(n)]
                self.assertEqual(text, expected[int(n)], f"{file} {options}: {request}")
                self.assertEqual(json.loads(price), json.loads(text), f"{file}: {request}")

    def test_a_record_priced_on_a_date_the_tariffs_do_not_cover_has_a_reason(self):
        rows = self.server.rows(
            f"SELECT coalesce(talvik.price({sql_text(EM_REQUEST)}, activity_date => day)"
            " -> 'Reasons', '[]')"
            " FROM (VALUES (1, '2021-04-01'::date), (2, '2020-03-31'), (3, 'infinity')) v(n, day)"
            " ORDER BY n")
        reasons = [[reason["Reason"] for reason in json.loads(row[0])] for row in rows]
        self.assertEqual(reasons, [[], ["no-row-on-date", "no-row-on-date"], ["no-date"]])

    def test_a_call_chooses_among_the_named_sets(self):
        # The server reads the sets from folders of its own.
        next_set = os.path.join(self.server.root, "tables", "demo-next")
        shutil.copytree(os.path.join(OPTIONS.build, "tables", "demo-next"), next_set)
        if self.server.as_root:
            subprocess.run(["chown", "-R", "postgres", os.path.dirname(next_set)], check=True)
        # The setting is there once the library is loaded.
        demo = self.server.rows("LOAD 'talvik'; SHOW talvik.tables")[0][0]
        self.assertTrue(demo.startswith("demo=" + self.server.root), demo)
        lines = [text for _, text in self.requests]
        now = command_responses(OPTIONS.build, lines)
        later = command_responses(OPTIONS.build, lines, "--tables",
                                  os.path.join(OPTIONS.build, "tables", "demo-next"))
        self.assertNotEqual(now, later)
        grouped = self.server.rows(
            f"SET talvik.tables = {sql_text(demo + ', next=' + next_set)};"
            "SELECT n, talvik.group(request, 'demo'), talvik.group(request, 'next'),"
            " talvik.group(request) FROM requests")
        for n, first, second, default in grouped:
            self.assertEqual(json.loads(first), now[int(n)])
            self.assertEqual(json.loads(second), later[int(n)])
            self.assertEqual(json.loads(default), now[int(n)])

    def test_spells_group_from_rows_with_lists_of_every_form(self):
        values = []
        expected = {}
        for n, (file, text) in enumerate(self.requests):
            request = json.loads(text)
            rows = episode_rows(request, n % 3)
            if rows is None:
                continue
            expected[str(n)] = command_responses(OPTIONS.build, [text])[0]
            values += [f"{n}\t{i}\t{copy_text(request['Group'])}\t{copy_text(json.dumps(row))}\n"
                       for i, row in enumerate(rows)]
        self.assertGreater(len(expected), len(self.requests) * 3 // 4)
        grouped = self.server.rows(
            "CREATE TEMPORARY TABLE rows (spell integer, episode_no integer, mode text, row jsonb);"
            "COPY rows FROM STDIN;\n" + "".join(values) + "\\.\n"
            "SELECT spell, talvik.group_spell(mode, row ORDER BY episode_no) FROM rows"
            " GROUP BY spell")
        self.assertEqual({n: json.loads(response) for n, response in grouped}, expected)

    def test_a_large_table_groups_in_parallel_as_the_command_groups_it(self):
        spells = apc_spells(100000)
        lines = [request_line("APC", spell) for spell in spells]
        expected = {response["Id"]: response for response in
                    command_responses(OPTIONS.build, lines, "-j", "4")}
        self.server.psql(apc_table_sql(8) + "COPY apc_episodes FROM STDIN;",
                         stdin="".join(apc_copy_lines(spells)) + "\\.\n")
        query = ('SELECT "SpellId", talvik.group_spell(\'APC\', to_jsonb(e) ORDER BY episode_no)'
                 ' FROM apc_episodes e GROUP BY "SpellId"')
        plan = json.loads(self.server.psql(
            PARALLEL + f"EXPLAIN (ANALYZE, FORMAT JSON) {query};").stdout)
        self.assertGreater(workers_launched(plan[0]["Plan"]), 0, json.dumps(plan))
        grouped = self.grouped(PARALLEL + query)
        self.assertEqual(len(grouped), len(spells))
        self.assertEqual(grouped, expected)

    def test_a_record_that_cannot_be_grouped_comes_back_with_errors(self):
        unknown = '{"Group":"XYZ","Spell":{"Id":"U1","Episodes":[{"Id":"1"}]}}'
        grouped = self.grouped(
            "SELECT n, talvik.group(r) FROM (VALUES (1, '[1]'::jsonb),"
            f" (2, '{{\"Spell\":{{\"Id\":\"N1\"}}}}'), (3, {sql_text(unknown)}),"
            f" (4, {sql_text(EM_REQUEST)})) v(n, r)"
            " UNION ALL SELECT 5, talvik.group_spell('APC', '5'::jsonb)")

        def error_record(message, *spell_id):
            return {"Success": False, **({"Id": spell_id[0]} if spell_id else {}), "Episodes": [],
                    "Errors": [{"Field": "INPUT", "Message": message, "Value": "", "Index": ""}]}
        self.assertEqual(grouped["1"], error_record("the request is not a JSON object"))
        self.assertEqual(grouped["2"], error_record(
            'the request names no grouping method (no "Group")', "N1"))
        self.assertEqual(grouped["3"], command_responses(OPTIONS.build, [unknown])[0])
        self.assertFalse(grouped["3"]["Success"])
        self.assertEqual(grouped["4"], command_responses(OPTIONS.build, [EM_REQUEST])[0])
        self.assertEqual(grouped["5"], error_record("episode row 1 is not a JSON object"))

    def test_a_set_that_does_not_prepare_is_an_sql_error_naming_its_folder_and_files(self):
        cases = [
            ("SET talvik.tables = 'gone=/nonexistent/talvik';"
             f"SELECT talvik.group({sql_text(EM_REQUEST)})",
             "ERROR:  58P01: table set gone: the tables in /nonexistent/talvik/ did not prepare",
             "DETAIL:  cannot open /nonexistent/talvik/ValidationLists.csv.enc\n"
             "cannot open /nonexistent/talvik/Lists.csv.enc\n"),
            ("SELECT talvik.group_spell('EM', row, 'later') FROM (VALUES ('{}'::jsonb)) v(row)",
             'ERROR:  42704: no table set is named "later"; the sets are demo', ""),
            ("SET talvik.tables = 'a=/x,a=/y';"
             f"SELECT talvik.explain({sql_text(EM_REQUEST)})",
             "ERROR:  22023: the table sets setting names two table sets a;"
             " name them with NAME=DIR", ""),
            (f"SELECT talvik.price({sql_text(EM_REQUEST)}, tariffs => 'later')",
             'ERROR:  42704: no tariff set is named "later"; the sets are demo', ""),
            (f"SET talvik.tariffs = 'bad={self.faulty_tariffs()}';"
             f"SELECT talvik.price_text({sql_text(EM_REQUEST)})",
             f"ERROR:  F0000: tariff set bad: the tariff set {self.faulty_tariffs()}/"
             " has 2 faults, so it cannot price",
             f"DETAIL:  {self.faulty_tariffs()}/manifest.csv:7: prices.csv has the checksum"),
        ]
        for sql, error, detail in cases:
            result = self.server.psql("\\set VERBOSITY verbose\n" + sql, check=False)
            self.assertNotEqual(result.returncode, 0, sql)
            self.assertIn(error + "\n", result.stderr, sql)
            self.assertIn(detail, result.stderr, sql)

    def faulty_tariffs(self):
        """A copy of the demonstration tariffs in the server's folder, with
        a negative price added to its prices after its manifest was made."""
        folder = os.path.join(self.server.root, "tariffs", "faulty")
        if not os.path.isdir(folder):
            shutil.copytree(os.path.join(OPTIONS.build, "tariffs", "demo"), folder)
            with open(os.path.join(folder, "prices.csv"), "a", encoding="utf-8") as prices:
                prices.write("ZZ99Z,elective,2021-04-01,2022-03-31,-1.00,,,,\n")
        return folder

    def test_an_installed_version_1_0_updates_to_the_newest(self):
        def functions(database):
            return self.server.rows(
                f"\\c {database}\n"
                "SELECT p.oid::regprocedure, pg_get_function_arguments(p.oid),"
                " pg_get_function_result(p.oid), p.prokind, p.provolatile, p.proparallel,"
                " p.proisstrict, p.procost, obj_description(p.oid, 'pg_proc')"
                " FROM pg_proc p WHERE pronamespace = 'talvik'::regnamespace ORDER BY 1::text")
        self.server.psql("CREATE DATABASE updated; CREATE DATABASE fresh;")
        self.server.psql("CREATE EXTENSION talvik VERSION '1.0'", database="updated")
        before = functions("updated")
        self.assertEqual(self.server.rows("\\c updated\n"
                                          "SELECT extversion FROM pg_extension"
                                          " WHERE extname = 'talvik'"), [["1.0"]])
        self.server.psql("ALTER EXTENSION talvik UPDATE", database="updated")
        self.server.psql("CREATE EXTENSION talvik", database="fresh")
        after = functions("updated")
        self.assertEqual(after, functions("fresh"))
        self.assertTrue(set(map(tuple, before)) < set(map(tuple, after)))
        self.assertEqual(self.server.rows(
            "\\c updated\n"
            f"SELECT extversion, talvik.price({sql_text(EM_REQUEST)}) ? 'Total' FROM pg_extension"
            " WHERE extname = 'talvik'"),
            [["1.1", "t"]])

    def test_only_a_superuser_or_a_role_granted_the_setting_chooses_the_folders(self):
        result = self.server.psql(
            "CREATE ROLE clerk; CREATE ROLE lead; GRANT USAGE ON SCHEMA talvik TO clerk, lead;"
            "GRANT SET ON PARAMETER talvik.tables TO lead;"
            f"SELECT talvik.group({sql_text(EM_REQUEST)}) IS NOT NULL;"
            "SET ROLE lead; SET talvik.tables = 'mine=/srv/tables'; SHOW talvik.tables;"
            "RESET talvik.tables; SET ROLE clerk;"
            f"SELECT talvik.group({sql_text(EM_REQUEST)}) ->> 'Success';"
            "SET talvik.tables = 'mine=/tmp/tables'", check=False)
        self.assertEqual(result.stdout.split(), ["t", "mine=/srv/tables", "true"])
        self.assertIn('permission denied to set parameter "talvik.tables"', result.stderr)
        # So with the tariff sets.
        result = self.server.psql("LOAD 'talvik'; SET ROLE clerk;"
                                  "SET talvik.tariffs = 'mine=/tmp/tariffs'", check=False)
        self.assertIn('permission denied to set parameter "talvik.tariffs"', result.stderr)

    def test_every_function_is_parallel_safe(self):
        rows = self.server.rows("SELECT proname, proparallel FROM pg_proc"
                                " WHERE pronamespace = 'talvik'::regnamespace")
        self.assertEqual({name for name, _ in rows},
                         {"group", "explain", "group_spell", "group_spell_step",
                          "group_spell_final", "price", "price_text"})
        self.assertEqual({safety for _, safety in rows}, {"s"})


PARALLEL_SCAN = ("SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0;"
                 "SET min_parallel_table_scan_size = 0;")
# JIT would compile the query in every worker, seconds each, for nothing.
PARALLEL = ("SET enable_partitionwise_aggregate = on; SET max_parallel_workers_per_gather = 4;"
            "SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET jit = off;")


def workers_launched(plan):
    return plan.get("Workers Launched", 0) + sum(workers_launched(p) for p in plan.get("Plans", []))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--pg-config", default="pg_config")
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.build = os.path.abspath(OPTIONS.build)
    stop_on_termination()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
