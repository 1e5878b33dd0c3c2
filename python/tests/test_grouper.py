"""talvik.Grouper: requests as CS_Process answers them, table sets side by
side and damaged ones, frames as `talvik group --format csv` groups and
writes them, and the checks made before any work."""

import json
import os
import shutil
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest

import talvik
import talvik._talvik
from conftest import group_csv_text, run_group_csv
from spells import EXAMPLES, SOURCE_DIR, apc_spells, episode_rows

EM_REQUEST = {"Group": "EM", "Spell": {"Id": "H1", "Episodes": [
    {"Id": "1", "Age": "40", "Invest": ["13", "03"], "Treat": ["11", "01"]}]}}


@pytest.fixture(scope="module")
def grouper():
    return talvik.Grouper()


@pytest.mark.parametrize("example", EXAMPLES, ids=os.path.basename)
def test_group_answers_as_the_plugin(grouper, command, example):
    # The command's JSON lines are the plug-in's responses, byte for byte.
    done = subprocess.run([command, "group", "-q", "-j", "1", example], capture_output=True,
                          check=False, text=True)
    expected = done.stdout.splitlines()
    with open(example, encoding="utf-8") as lines:
        requests = [line.rstrip("\n") for line in lines if line.strip()]
    assert [grouper.group_json(request) for request in requests] == expected
    assert [grouper.group(json.loads(r)) for r in requests] == [json.loads(e) for e in expected]


@pytest.mark.parametrize("example", EXAMPLES, ids=os.path.basename)
def test_explain_answers_as_the_command(grouper, command, example):
    # The explained responses are `talvik group --explain`'s, and without their
    # "Explain" members they are the plain responses.
    done = subprocess.run([command, "group", "-q", "-j", "1", "--explain", example],
                          capture_output=True, check=False, text=True)
    expected = [json.loads(line) for line in done.stdout.splitlines()]
    with open(example, encoding="utf-8") as lines:
        requests = [line.rstrip("\n") for line in lines if line.strip()]
    explained = [grouper.explain(request) for request in requests]
    assert explained == expected
    for request, response in zip(requests, explained):
        response.pop("Explain", None)
        for episode in response.get("Episodes", []):
            episode.pop("Explain", None)
        assert response == grouper.group(request)


def test_schema_is_the_commands(grouper, command):
    done = subprocess.run([command, "schema"], capture_output=True, check=True, text=True)
    assert grouper.schema() == json.loads(done.stdout)


def test_two_table_sets_side_by_side(grouper, command, tmp_path):
    # A copy of the demonstration tables that gives another HRG to one
    # emergency pair; each grouper keeps answering from its own set.
    sources = tmp_path / "sources"
    shutil.copytree(os.path.join(SOURCE_DIR, "tables", "demo"), sources)
    triggers = sources / "TriggerAndRulesToHrg" / "em.csv"
    triggers.write_text(triggers.read_text().replace("VB01Z", "VB03Z"))
    subprocess.run([command, "tables", "build", str(sources), str(tmp_path / "other")],
                   check=True, capture_output=True)
    other = talvik.Grouper(tmp_path / "other")
    for _ in range(2):
        assert grouper.group(EM_REQUEST)["Episodes"][0]["HRG"] == "VB01Z"
        assert other.group(EM_REQUEST)["Episodes"][0]["HRG"] == "VB03Z"


def test_tables_that_do_not_prepare(tmp_path):
    (tmp_path / "Code.csv.enc").write_bytes(b"not a table")
    with pytest.raises(talvik.TablesError) as raised:
        talvik.Grouper(tmp_path)
    error = raised.value
    assert error.folder == f"{tmp_path}/"
    assert "Lists.csv.enc" in error.missing_files and "Code.csv.enc" not in error.missing_files
    assert str(tmp_path) in str(error) and "Lists.csv.enc" in str(error)


def test_one_grouper_class_on_both_sides(grouper):
    # The C++ half is talvik._talvik.Grouper, which talvik.Grouper extends.
    assert isinstance(grouper, talvik._talvik.Grouper)
    assert not hasattr(talvik._talvik, "TableSet")


def test_damaged_tables_are_refused_unless_allowed(tmp_path):
    # A table file cut short is refused as the command refuses it; allowed,
    # the set groups with what comes before the damage, with a warning.
    shutil.copytree(talvik.DEMO_TABLES, tmp_path / "cut")
    cut = tmp_path / "cut" / "Code.csv.enc"
    cut.write_bytes(cut.read_bytes()[:len(cut.read_bytes()) // 16 * 8 + 3])
    with pytest.raises(talvik.TablesError) as raised:
        talvik.Grouper(tmp_path / "cut")
    error = raised.value
    assert list(error.damaged_files) == [str(cut)]
    assert "truncated or damaged" in error.damaged_files[str(cut)]
    assert f"{cut}: " in str(error) and "allow_damaged_tables=True" in str(error)
    assert not error.missing_files and not error.failed_modes

    with pytest.warns(UserWarning, match="damaged and used all the same") as warned:
        damaged = talvik.Grouper(tmp_path / "cut", allow_damaged_tables=True)
    assert len(warned) == 1 and str(cut) in str(warned[0].message)
    assert damaged.group(EM_REQUEST)["Episodes"][0]["HRG"] == "VB01Z"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        talvik.Grouper(allow_damaged_tables=True)  # a sound set: no warning


def test_group_frame_is_the_commands_csv(grouper, command, tmp_path):
    # Several batches of rows, cut between spells, on one thread and on three;
    # to_csv writes what the command writes, byte for byte.
    frame = apc_spells(10000)
    expected = group_csv_text(command, frame, tmp_path, "--mode", "APC")
    for jobs in (1, 3):
        result = grouper.group_frame(frame, mode="APC", jobs=jobs)
        assert result["Spell.Success"].dtype == bool and result["Success"].dtype == bool
        assert isinstance(result["Spell.UnbundledHRG"].iloc[0], tuple)
        assert talvik.to_csv(result) == expected


def test_group_frame_of_every_mode_by_group_column(grouper, command, tmp_path):
    requests = []
    for path in EXAMPLES:
        with open(path, encoding="utf-8") as lines:
            requests += [json.loads(line) for line in lines if line.strip()]
    frame = episode_rows(requests)
    frame.insert(2, "Group", [r["Group"] for r in requests for _ in r["Spell"].get("Episodes", [])])
    expected = group_csv_text(command, frame, tmp_path)
    assert talvik.to_csv(grouper.group_frame(frame)) == expected


def test_group_frame_cells_as_lists_numbers_and_numbered_columns(grouper):
    # The same spell three ways: ";" cells and text, Python lists and whole
    # numbers (with a missing value, as pandas gives them), numbered columns.
    base = {"SpellId": ["S1", "S1"], "EpisodeId": ["1", "2"], "SEX": ["1", "1"],
            "CLASSPAT": ["1", "1"], "ADMISORC": ["19", "19"], "ADMIMETH": ["21", "21"],
            "DISDEST": ["19", "19"], "DISMETH": ["1", "1"], "MAINSPEF": ["300", "300"],
            "TRETSPEF": ["300", "300"]}
    cells = pd.DataFrame({**base, "Age": ["54", ""], "EpiDur": ["2", "3"],
                          "Diagnosis": ["I639;E119", "I10X"]})
    lists = pd.DataFrame({**base, "Age": [54, None], "EpiDur": [2, 3],
                          "Diagnosis": [["I639", "E119"], ("I10X",)]})
    numbered = pd.DataFrame({**base, "Age": ["54", None], "EpiDur": ["2", "3"],
                             "Diagnosis_1": ["I639", "I10X"], "Diagnosis_2": ["E119", None]})
    # One-dimensional NumPy arrays, as list columns read from Parquet or Arrow.
    arrays = pd.DataFrame({**base, "Age": np.array([54, None]), "EpiDur": np.array([2, 3]),
                           "Diagnosis": [np.array(["I639", "E119"], dtype=object),
                                         np.array(["I10X"])]})
    frames = (cells, lists, numbered, arrays)
    results = [grouper.group_frame(frame, mode="APC") for frame in frames]
    assert results[0]["Spell.PDiag"].tolist() == ["I639", "I639"]
    assert results[0]["Spell.SDiag"].tolist() == ["E119", "E119"]
    for result in results[1:]:
        pd.testing.assert_frame_equal(results[0], result)


def test_bad_records_are_error_rows(grouper):
    frame = pd.DataFrame({"SpellId": ["A", "B", "B", "C"], "EpisodeId": ["1", "1", "2", "1"],
                          "Group": ["APC", "NOPE", "NOPE", "EM"], "Age": ["40", "40", "", "x"]},
                         index=[10, 11, 12, 13])
    result = grouper.group_frame(frame)
    assert result.index.tolist() == [10, 11, 12, 13]
    assert result["SpellId"].tolist() == ["A", "B", "B", "C"]
    assert not result["Success"].any()
    assert (result["Spell.Errors"] + result["Errors"]).map(bool).all()
    assert any("NOPE" in warning for warning in result.attrs["warnings"])


@pytest.mark.parametrize("frame, options, error, words", [
    (pd.DataFrame({"Spell": ["1"]}), {"mode": "EM"}, ValueError, "spell key column 'SpellId'"),
    (pd.DataFrame({"SpellId": ["1"]}), {"mode": "XYZ"}, ValueError, "unknown mode 'XYZ'"),
    (pd.DataFrame({"SpellId": ["1"]}), {}, ValueError, "no grouping method"),
    (pd.DataFrame({"SpellId": ["1"]}), {"mode": "EM", "jobs": 0}, ValueError, "jobs"),
    (pd.DataFrame({"SpellId": ["1"], "Age": pd.to_datetime(["2021-04-01"])}), {"mode": "EM"},
     TypeError, "'Age' holds dates"),
    (pd.DataFrame({"SpellId": ["1"], "Invest_2": [True]}), {"mode": "EM"}, TypeError,
     "'Invest_2' holds booleans"),
    (pd.DataFrame({"SpellId": ["1", "2"], "Age": [40.5, 3]}), {"mode": "EM"}, TypeError,
     "\"Age\", row 0: 40.5 is a number with a fraction"),
    (pd.DataFrame({"SpellId": ["1"], "Age": [{"a": 1}]}), {"mode": "EM"}, TypeError,
     "\"Age\", row 0: {'a': 1} is a dict"),
    (pd.DataFrame({"SpellId": ["1"], "Invest": [["1;2"]]}), {"mode": "EM"}, TypeError,
     "an item with a \";\""),
    (pd.DataFrame({"SpellId": ["1"], "Invest": [np.array([["13", "03"]])]}), {"mode": "EM"},
     TypeError, "\"Invest\", row 0: array([['13', '03']], dtype='<U2') is an array of 2 "
     "dimensions, where a list has one"),
    (pd.DataFrame({"SpellId": ["1"], "Invest": [np.array([True])]}), {"mode": "EM"}, TypeError,
     "\"Invest\", row 0: array([ True]) has an item that is a boolean"),
    (pd.DataFrame({"SpellId": ["1"]}), {"mode": "EM", "jobs": 10**6}, ValueError,
     f"jobs must be 1 to {4 * len(os.sched_getaffinity(0))} here (4 per core"),
    (pd.DataFrame({"SpellId": ["1"]}), {"mode": "EM", "jobs": 10**30}, ValueError,
     "jobs must be 1 to "),
    (pd.DataFrame({"SpellId": ["1"], "Age": ["4\n0"]}), {"mode": "EM"}, TypeError,
     "holds a line break"),
    ("SpellId\n1\n", {"mode": "EM"}, TypeError, "pandas DataFrame"),
])
def test_frames_refused_before_any_work(grouper, frame, options, error, words):
    with pytest.raises(error, match=None) as raised:
        grouper.group_frame(frame, **options)
    assert words in str(raised.value)


def test_single_column_frame_keeps_every_row(grouper):
    result = grouper.group_frame(pd.DataFrame({"SpellId": ["", " ", "1"]}), mode="EM")
    assert len(result) == 3


def test_a_bad_cell_late_in_a_frame_stops_it_and_the_grouper_goes_on(grouper):
    # The rows before it are with the threads already; they are abandoned.
    frame = apc_spells(8000)
    bad = frame.copy()
    bad.loc[len(bad) - 1, "Age"] = 54.5
    with pytest.raises(TypeError, match=f"row {len(bad) - 1}: 54.5"):
        grouper.group_frame(bad, mode="APC", jobs=2)
    assert len(grouper.group_frame(frame.iloc[:50], mode="APC", jobs=2)) == 50


def test_kept_columns_are_the_commands_as_they_are(grouper, command, tmp_path):
    # The columns that are no data items, those `--keep-columns all` copies,
    # come back unchanged after the command's, whatever they hold; a
    # repeated index stays.
    frame = apc_spells(3)
    plain = grouper.group_frame(frame, mode="APC")
    wards = pd.Categorical(["A", "B"] * (len(frame) // 2) + ["A"] * (len(frame) % 2))
    extra = frame.assign(Ward=wards, Cost=1.5, Seen=True,
                         Arrival=pd.Timestamp("2021-04-01")).set_axis([7] * len(frame))
    kept = grouper.group_frame(extra, mode="APC", keep_columns=True)
    names = list(plain.columns)
    assert list(kept.columns) == names + ["Ward", "Cost", "Seen", "Arrival"]
    assert list(kept.columns) == list(run_group_csv(command, extra, tmp_path, "--mode", "APC",
                                                    "--keep-columns", "all"))
    pd.testing.assert_frame_equal(kept[names].reset_index(drop=True), plain)
    for name in ("Ward", "Cost", "Seen", "Arrival"):
        pd.testing.assert_series_equal(kept[name], extra[name])


def test_kept_columns_named_as_output_come_under_a_prefix(grouper):
    # An input column the output has too is kept as Input.NAME, so neither
    # hides the other; one warning names them.
    frame = pd.DataFrame({"SpellId": ["A", "B"], "Age": ["40", "x"], "Invest": ["13", "13"],
                          "Errors": ["left", "right"], "Success": [1, 2], "Ward": ["W", "V"]})
    with pytest.warns(UserWarning, match="Input.Errors, Input.Success") as warned:
        kept = grouper.group_frame(frame, mode="EM", keep_columns=True)
    assert len(warned) == 1
    assert list(kept.columns[-3:]) == ["Input.Errors", "Input.Success", "Ward"]
    assert kept["Input.Errors"].tolist() == ["left", "right"]
    assert kept["Input.Success"].tolist() == [1, 2]
    assert kept["Success"].tolist() == [True, False] and kept["Errors"].iloc[1] != ""


def test_counts_of_days_and_episodes_are_whole_numbers():
    # EpiDur and EpiCount come back as nullable integers, <NA> where the
    # grouper gave none, and are written back as the command writes them.
    frame = apc_spells(20)
    # A spell of an unknown method is an error row with no items.
    frame.insert(2, "Group", ["APC"] * (len(frame) - 1) + ["NOPE"])
    typed = talvik.Grouper().group_frame(frame)
    command = talvik.to_csv(typed).splitlines()
    header = command[0].split(",")
    for name in ("EpiDur", "Spell.EpiDur", "Spell.EpiCount"):
        assert typed[name].dtype == "Int64", name
        cells = [line.split(",")[header.index(name)] for line in command[1:]]
        assert typed[name].tolist() == [int(cell) if cell else pd.NA for cell in cells]
    assert typed["Spell.EpiCount"].isna().any() and typed["Spell.EpiCount"].notna().any()
    assert typed["HRG"].dtype == object


def test_a_whole_number_column_of_other_text_keeps_every_cell_as_written():
    # The grouper writes its counts as str() writes an int, but should a
    # count column hold other text in a later batch, the rows of the batches
    # before come back as the text they were, not as numbers. (The spell key
    # stands in for such a column; the keys' cells are those of the input.)
    from talvik._frames import frame_columns, result_frame

    grouper = talvik.Grouper()
    frame = apc_spells(5000)  # batches of about 4096 rows
    keys = frame["SpellId"].str[1:8].astype(int).astype(str)
    keys.iloc[-2:] = "007"
    frame["SpellId"] = keys
    names, columns = frame_columns(frame, "SpellId", "APC", grouper._items)
    names, block, flags, numbers, messages, _ = grouper._group_rows(
        names, columns, "APC", "SpellId", "EpisodeId", 2, talvik._BOOLEAN_COLUMNS,
        grouper._list_columns, grouper._integer_columns | {"SpellId"})
    assert numbers["SpellId"].tolist() == keys.tolist()
    values, missing = numbers["EpiDur"]
    assert values.dtype == np.int64 and missing.dtype == bool
    result = result_frame(frame, names, block, flags, numbers, messages)
    assert result["SpellId"].dtype == "Int64"  # as pandas reads "007"
    assert result["SpellId"].tolist() == [int(key) for key in keys]
    assert list(result.columns) == names
