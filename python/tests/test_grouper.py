"""talvik.Grouper: requests as CS_Process answers them, table sets side by
side, frames as `talvik group --format csv` groups them, and the checks made
before any work."""

import json
import os
import shutil
import subprocess

import pandas as pd
import pytest

import talvik
from conftest import as_text, run_group_csv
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


def test_group_frame_is_the_commands_csv(grouper, command, tmp_path):
    # Several batches of rows, cut between spells, on one thread and on three.
    frame = apc_spells(10000)
    expected = run_group_csv(command, frame, tmp_path, "--mode", "APC")
    for jobs in (1, 3):
        result = grouper.group_frame(frame, mode="APC", jobs=jobs)
        assert result["Spell.Success"].dtype == bool and result["Success"].dtype == bool
        assert isinstance(result["Spell.UnbundledHRG"].iloc[0], tuple)
        pd.testing.assert_frame_equal(as_text(result), expected)


def test_group_frame_of_every_mode_by_group_column(grouper, command, tmp_path):
    requests = []
    for path in EXAMPLES:
        with open(path, encoding="utf-8") as lines:
            requests += [json.loads(line) for line in lines if line.strip()]
    frame = episode_rows(requests)
    frame.insert(2, "Group", [r["Group"] for r in requests for _ in r["Spell"].get("Episodes", [])])
    expected = run_group_csv(command, frame, tmp_path)
    pd.testing.assert_frame_equal(as_text(grouper.group_frame(frame)), expected)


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
    results = [grouper.group_frame(frame, mode="APC") for frame in (cells, lists, numbered)]
    assert results[0]["Spell.PDiag"].tolist() == ["I639", "I639"]
    pd.testing.assert_frame_equal(results[0], results[1])
    pd.testing.assert_frame_equal(results[0], results[2])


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


def test_kept_columns_come_through_as_they_are(grouper):
    # Columns that are no data items are passed on, whatever they hold, and
    # come back unchanged after the command's; a repeated index stays.
    frame = apc_spells(3)
    plain = grouper.group_frame(frame, mode="APC")
    wards = pd.Categorical(["A", "B"] * (len(frame) // 2) + ["A"] * (len(frame) % 2))
    extra = frame.assign(Ward=wards, Cost=1.5, Seen=True,
                         Arrival=pd.Timestamp("2021-04-01")).set_axis([7] * len(frame))
    kept = grouper.group_frame(extra, mode="APC", keep_columns=True)
    names = list(plain.columns)
    assert list(kept.columns) == names + [n for n in extra.columns if n not in names]
    pd.testing.assert_frame_equal(kept[names].reset_index(drop=True), plain)
    for name in ("Ward", "Cost", "Seen", "Arrival", "Age"):
        pd.testing.assert_series_equal(kept[name], extra[name])
