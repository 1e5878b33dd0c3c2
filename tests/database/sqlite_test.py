"""The SQLite extension through Debian's sqlite3: every example grouped,
explained and priced as `talvik group` does it, the sets a connection names,
what a bad record, a set that does not prepare, a tariff set with faults and a
bad setting get, and the installed extension with the demonstration tables
and tariffs installed beside it.

Usage: sqlite_test.py --build BUILD_DIR"""

import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from command_output import command_prices, command_responses  # noqa: E402
from records import APC_COLUMNS, apc_spells, example_requests, request_line  # noqa: E402

OPTIONS = None

EM_REQUEST = ('{"Group":"EM","Spell":{"Id":"H1","Episodes":[{"Id":"1","Age":"40",'
              '"Invest":["13","03"],"Treat":["11","01"]}]}}')


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


def sqlite(script, library=None):
    """Runs `script` in a fresh in-memory database with the extension loaded;
    the result's stdout holds rows of tab-separated fields."""
    library = library or os.path.join(OPTIONS.build, "talvik_sqlite")
    return subprocess.run(["sqlite3", "-bail", "-batch", "-list", "-separator", "\t", ":memory:"],
                          input=f".load {library}\n{script}\n", capture_output=True, text=True)


def rows(script, library=None):
    result = sqlite(script, library)
    if result.returncode != 0:
        raise RuntimeError(f"sqlite3 failed: {result.stderr}")
    return [line.split("\t") for line in result.stdout.splitlines()]


class SqliteExtensionTest(unittest.TestCase):
    requests = example_requests()
    table = "CREATE TABLE requests (n INTEGER PRIMARY KEY, request TEXT);" + "".join(
        f"INSERT INTO requests VALUES ({n}, {sql_text(text)});\n"
        for n, (_, text) in enumerate(requests))

    def test_every_example_groups_and_explains_as_the_command_does(self):
        lines = [text for _, text in self.requests]
        for function, options in (("talvik_group", ()), ("talvik_explain", ("--explain",))):
            expected = command_responses(OPTIONS.build, lines, *options)
            grouped = rows(self.table + f"SELECT n, {function}(request) FROM requests ORDER BY n;")
            self.assertEqual(len(grouped), len(lines))
            for n, response in grouped:
                self.assertEqual(json.loads(response), expected[int(n)], self.requests[int(n)])

    def test_every_example_prices_as_the_command_prices_it(self):
        lines = [text for _, text in self.requests]
        for options, explained in (((), 0), (("--explain",), 1)):
            expected = command_prices(OPTIONS.build, lines, *options)
            priced = rows(self.table + "SELECT n, talvik_price(request, NULL, NULL, NULL,"
                          f" {explained}) FROM requests ORDER BY n;")
            self.assertEqual([price for _, price in priced], expected, options)
        dated = rows(f"SELECT talvik_price({sql_text(EM_REQUEST)}, 'demo', 'demo', day)"
                     " FROM (SELECT 1 n, '2021-04-01' day UNION SELECT 2, '2020-01-01') ORDER BY n;")
        self.assertEqual(dated[0][0], command_prices(OPTIONS.build, [EM_REQUEST])[0])
        self.assertEqual([reason["Reason"] for reason in json.loads(dated[1][0])["Reasons"]],
                         ["no-row-on-date", "no-row-on-date"])

    def test_a_connection_chooses_among_the_named_sets(self):
        demo, next_set = (os.path.join(OPTIONS.build, "tables", name) for name in
                          ("demo", "demo-next"))
        lines = [text for _, text in self.requests]
        now = command_responses(OPTIONS.build, lines)
        later = command_responses(OPTIONS.build, lines, "--tables", next_set)
        self.assertNotEqual(now, later)
        grouped = rows(self.table + "SELECT talvik_tables();"
                       f"SELECT talvik_tables({sql_text('now=' + demo + ', ' + next_set)});"
                       "SELECT n, talvik_group(request), talvik_group(request, 'demo-next'),"
                       " talvik_group(request, 'now') FROM requests ORDER BY n;")
        self.assertEqual(grouped[0], ["demo=" + demo + "/"])
        self.assertEqual(grouped[1], ["now=" + demo + ", " + next_set])
        for n, first, second, named in grouped[2:]:
            self.assertEqual(json.loads(first), now[int(n)])
            self.assertEqual(json.loads(second), later[int(n)])
            self.assertEqual(json.loads(named), now[int(n)])

    def test_a_table_of_episodes_groups_by_spell_as_the_guide_shows(self):
        # The recipe of docs/databases.md: each spell's request built with
        # SQLite's JSON functions from its episodes in order.
        spells = apc_spells(300)
        columns = [name for name, _ in APC_COLUMNS]
        lists = ("SSC", "Diagnosis", "Procedure")
        inserts = []
        for spell in spells:
            for number, episode in enumerate(spell["Episodes"]):
                cells = [spell["Id"], str(number), episode.get("Id")] + [
                    json.dumps(episode[name]) if name in lists and name in episode
                    else episode.get(name) for name in columns]
                inserts.append("INSERT INTO episodes VALUES (" + ", ".join(
                    "NULL" if cell is None else sql_text(cell) for cell in cells) + ");\n")
        items = ", ".join(f"'{name}', json({name})" if name in lists
                          else f"'{name}', {name}" for name in columns)
        grouped = rows(
            "CREATE TABLE episodes (spell_id TEXT, episode_no INTEGER, episode_id TEXT, " +
            ", ".join(f"{name} TEXT" for name in columns) + ");" + "".join(inserts) +
            "SELECT spell_id, talvik_group(json_object('Group', 'APC', 'Spell',"
            "  json_object('Id', spell_id, 'Episodes', json_group_array(json(episode)))))"
            f" FROM (SELECT spell_id, json_object('Id', episode_id, {items}) AS episode"
            "       FROM episodes ORDER BY spell_id, episode_no)"
            " GROUP BY spell_id;")
        expected = command_responses(OPTIONS.build,
                                     [request_line("APC", spell) for spell in spells])
        self.assertEqual({spell: json.loads(response) for spell, response in grouped},
                         {response["Id"]: response for response in expected})

    def test_a_record_that_cannot_be_grouped_comes_back_with_errors(self):
        def error_record(message):
            return {"Success": False, "Episodes": [],
                    "Errors": [{"Field": "INPUT", "Message": message, "Value": "", "Index": ""}]}
        grouped = rows("SELECT talvik_group('[1]'), talvik_group('{\"Group\":\"EM\"}' || char(0)),"
                       " talvik_group(NULL) IS NULL, talvik_group(42);")
        self.assertEqual([json.loads(cell) for cell in grouped[0][:2]],
                         [error_record("the request is not a JSON object"),
                          error_record("the request holds a NUL character")])
        self.assertEqual(grouped[0][2], "1")
        self.assertEqual(json.loads(grouped[0][3]),
                         error_record("the request is not a JSON object"))

    def test_a_wrong_set_or_setting_is_an_sql_error(self):
        cases = [
            ("SELECT talvik_tables('gone=/nonexistent/talvik');"
             f"SELECT talvik_group({sql_text(EM_REQUEST)});",
             "table set gone: the tables in /nonexistent/talvik/ did not prepare\n"
             "  cannot open /nonexistent/talvik/ValidationLists.csv.enc\n"),
            (f"SELECT talvik_explain({sql_text(EM_REQUEST)}, 'later');",
             'no table set is named "later"; the sets are demo'),
            ("SELECT talvik_tables('a=/x,a=/y');",
             "the table sets setting names two table sets a; name them with NAME=DIR"),
            ("SELECT talvik_tariffs('gone=/nonexistent/talvik');"
             f"SELECT talvik_price({sql_text(EM_REQUEST)});",
             "tariff set gone: the tariff set /nonexistent/talvik/ has 1 fault, so it cannot"
             " price\n  /nonexistent/talvik/: is not a folder"),
            ("SELECT talvik_tariffs('');", "the tariff sets setting names no tariff set"),
            # A schema's views and triggers may group, but not choose folders.
            ("CREATE VIEW chosen AS SELECT talvik_tables('x=/y'); SELECT * FROM chosen;",
             "unsafe use of talvik_tables()"),
        ]
        for script, message in cases:
            result = sqlite(script)
            self.assertNotEqual(result.returncode, 0, script)
            self.assertIn(message, result.stderr, script)

    def test_the_installed_extension_groups_with_the_tables_installed_beside_it(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", OPTIONS.build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            library, = glob.glob(os.path.join(prefix, "**", "talvik_sqlite.so"), recursive=True)
            grouped = rows(f"SELECT talvik_tables(); SELECT talvik_group({sql_text(EM_REQUEST)});"
                           f"SELECT talvik_tariffs(); SELECT talvik_price({sql_text(EM_REQUEST)});",
                           library)
            self.assertEqual(grouped[0], [f"demo={prefix}/share/talvik/tables/demo/"])
            self.assertEqual(json.loads(grouped[1][0]),
                             command_responses(OPTIONS.build, [EM_REQUEST])[0])
            self.assertEqual(grouped[2], [f"demo={prefix}/share/talvik/tariffs/demo/"])
            self.assertEqual(grouped[3], command_prices(OPTIONS.build, [EM_REQUEST]))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.build = os.path.abspath(OPTIONS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
