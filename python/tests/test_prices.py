"""Prices in Python: group_frame's price columns as `talvik group --tariffs`
writes them, Grouper.price as the command's "Price" member explains it, the
reasons a record has no price, and tariff sets with faults."""

import copy
import io
import json
import os
import shutil
import subprocess
import zlib
from decimal import Decimal

import pandas as pd
import pytest

import talvik
from conftest import group_csv_text
from spells import EXAMPLES, SOURCE_DIR, apc_spells

TARIFFS = talvik.DEMO_TARIFFS
PRICE_COLUMNS = ["Price.Total", "Price.Setting", "Price.Flags"]


@pytest.fixture(scope="module")
def priced():
    return talvik.Grouper(tariffs=TARIFFS)


@pytest.fixture(scope="module")
def dated():
    # Prices each record on its "Admitted" item or column.
    return talvik.Grouper(tariffs=TARIFFS, date_column="Admitted")


def example_request(spell_id):
    for path in EXAMPLES:
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                if f'"Id":"{spell_id}"' in line:
                    return json.loads(line)
    raise KeyError(spell_id)


EXAMPLE_REQUEST = example_request("APC-ME-1")


def extract():
    return pd.read_csv(os.path.join(SOURCE_DIR, "examples", "extract.csv"), dtype=str,
                       keep_default_na=False)


def with_admitted(frame, as_dates=False):
    # A column that is no data item: the first day of the period, its last,
    # the day after, and no date at all, spell by spell; as text, or as
    # pandas dates and times (which to_csv writes as days).
    days = ["2021-04-01", "20220331", "2022-04-01", "soon"]
    spells = frame["SpellId"].ne(frame["SpellId"].shift()).cumsum() - 1
    admitted = pd.Series([days[n % len(days)] for n in spells], index=frame.index)
    if as_dates:
        admitted = pd.to_datetime(admitted.str.replace("-", ""), format="%Y%m%d", errors="coerce")
    return frame.assign(Admitted=admitted)


@pytest.mark.parametrize("frame, grouper, options, jobs", [
    (extract, "priced", ["--keep-columns", "none"], 1),
    (extract, "priced", ["--keep-columns", "all"], 2),
    (lambda: with_admitted(extract()), "dated", ["--date-column", "Admitted"], 1),
    (lambda: with_admitted(extract(), True), "dated", ["--date-column", "Admitted"], 1),
    (lambda: apc_spells(20000), "priced", ["--mode", "APC"], 4),
], ids=["extract", "extract-kept", "date-column", "date-column-of-dates", "threads"])
def test_frame_prices_as_the_command(request, command, tmp_path, frame, grouper, options, jobs):
    # The price columns, their names and cells, are those of the command's
    # CSV over the same rows, on one thread or several.
    frame = frame()
    grouper = request.getfixturevalue(grouper)
    expected = group_csv_text(command, frame, tmp_path, "--tariffs", TARIFFS, *options)
    result = grouper.group_frame(frame, mode="APC" if "--mode" in options else None, jobs=jobs,
                                 keep_columns="all" in options)
    assert talvik.to_csv(result) == expected
    header = expected.splitlines()[0].split(",")
    assert [name for name in header if name.startswith("Price.")] == PRICE_COLUMNS
    assert result["Price.Total"].ne("").any()


def test_frame_prices_the_extract_as_the_command_prices_the_file(priced, command):
    # The file itself, but for spell S3, whose line 6 is cut short there
    # (pandas fills the missing cells in, so the frame's S3 is whole).
    path = os.path.join(SOURCE_DIR, "examples", "extract.csv")
    done = subprocess.run([command, "group", "-q", "--format", "csv", "--keep-columns", "none",
                           "--tariffs", TARIFFS, path], capture_output=True, check=False, text=True)
    expected = pd.read_csv(io.StringIO(done.stdout), dtype=str, keep_default_na=False)
    result = talvik.csv_cells(priced.group_frame(extract()))
    whole = (expected["SpellId"] != "S3").to_numpy()
    assert whole.sum() == 4
    assert (result[whole][PRICE_COLUMNS].to_numpy().tolist()
            == expected[whole][PRICE_COLUMNS].to_numpy().tolist())


def test_price_explains_as_the_command(priced, command):
    # Every request of every example is priced as `talvik group --tariffs
    # --explain` prices it: the same terms, components, total and reasons.
    for example in EXAMPLES:
        done = subprocess.run([command, "group", "-q", "-j", "1", "--tariffs", TARIFFS,
                               "--explain", example], capture_output=True, check=False, text=True)
        members = [json.loads(line)["Price"] for line in done.stdout.splitlines()]
        with open(example, encoding="utf-8") as lines:
            requests = [line for line in lines if line.strip()]
        assert len(members) == len(requests), example
        for request, member in zip(requests, members):
            price = priced.price(priced.group_json(request), request)
            assert price == talvik._prices.price_from_json(json.dumps(member), price.why)
            assert price.total == (Decimal(member["Total"]) if "Total" in member else None)


def test_price_of_a_worked_example(priced):
    # Base, days beyond the trim point, an unbundled HRG and the provider's
    # factor, each with its inputs and arithmetic; the parts add up to the
    # total, exactly.
    request = example_request("APC-CH-4")
    price = priced.price(priced.group(request), request)
    assert (price.currency, price.setting, price.date, price.provider) == (
        "XTS", "elective", "2021-04-01", "RX1")
    assert [(c.kind, c.hrg, c.amount) for c in price.components] == [
        ("base", "FF03Z", Decimal("1150.00")),
        ("excess days", "FF03Z", Decimal("810.00")),
        ("unbundled", "SB11Z", Decimal("330.00")),
        ("provider factor", None, Decimal("80.15"))]
    assert price.components[1].inputs == {"Stay": "10", "TrimDays": "7", "Days": "3",
                                          "PerDay": "270.00"}
    assert price.components[1].arithmetic == "3 days beyond the trim point of 7 × 270.00 = 810.00"
    assert price.total == Decimal("2370.15") == sum(c.amount for c in price.components)
    assert isinstance(price.total, Decimal) and str(price.total) == "2370.15"
    assert price.priced and price.reasons == ()
    assert price.why.endswith("; total 2,370.15 XTS")
    # A short stay is paid its own price instead of the base price.
    request = example_request("APC-BU-3")
    price = priced.price(json.dumps(priced.group(request)), json.dumps(request))
    assert [(c.kind, c.amount) for c in price.components] == [
        ("short stay", Decimal("960.00")), ("provider factor", Decimal("33.60"))]
    assert price.total == Decimal("993.60")


@pytest.mark.parametrize("admitted, date, reason", [
    ("2021-04-01", "2021-04-01", None),  # the first day of the rows' validity
    ("20220331", "2022-03-31", None),  # their last
    ("2022-04-01", "2022-04-01", "no-row-on-date"),  # the day after
    ("soon", None, "no-date"),
    (None, None, "no-date"),
])
def test_price_on_the_activity_date(dated, admitted, date, reason):
    # The date is an item of the request's first episode, no data item.
    request = copy.deepcopy(example_request("APC-ME-1"))
    if admitted is not None:
        request["Spell"]["Episodes"][0]["Admitted"] = admitted
    price = dated.price(dated.group(request), request)
    assert price.date == date
    if reason is None:
        assert price.total == Decimal("3363.75")
    else:
        assert price.total is None and price.components == ()
        assert {r.reason for r in price.reasons} == {reason}
        assert price.reasons[0].message and price.why.startswith("no price: ")


def test_error_group_has_no_price(priced):
    # Never a silent zero: no total, the reason and its message.
    request = example_request("APC-ME-4")
    response = priced.group(request)
    assert response["HRG"].startswith("UZ")
    price = priced.price(priced.explain(request), request)
    assert price.total is None and not price.priced
    assert [r.reason for r in price.reasons] == ["error-group"]


def test_tariff_set_with_faults(command, tmp_path):
    # Every fault, with its file and line, as `talvik tariffs check` lists it.
    folder = tmp_path / "tariffs"
    shutil.copytree(TARIFFS, folder)
    prices = (folder / "prices.csv").read_text().splitlines()
    prices[2] = prices[2].replace(",4310.00,", ",-4310.00,")
    (folder / "prices.csv").write_text("\n".join(prices + [prices[4]]) + "\n")
    (folder / "factors.csv").unlink()
    with pytest.raises(talvik.TariffsError) as raised:
        talvik.Grouper(tariffs=folder)
    faults = raised.value.faults
    assert any(f.file.endswith("prices.csv") and f.line == 3 and "negative" in f.reason
               for f in faults)
    assert any(f.file.endswith("prices.csv") and f.line == len(prices) + 1 for f in faults)
    assert any(f.file.endswith("factors.csv") and f.line == 0 for f in faults)
    checked = subprocess.run([command, "tariffs", "check", str(folder)], capture_output=True,
                             check=False, text=True)
    listed = (checked.stdout + checked.stderr).splitlines()
    assert [str(f) for f in faults] == [line for line in listed if line.startswith(str(folder))]
    assert all(str(f) in str(raised.value) for f in faults)


def test_set_of_several_periods(tmp_path):
    # One row ends early: the set has no single period, so a record needs
    # its date, and is priced on the rows valid on it.
    folder = tmp_path / "tariffs"
    shutil.copytree(TARIFFS, folder)
    prices = (folder / "prices.csv").read_bytes().replace(
        b"FF26B,non-elective,2021-04-01,2022-03-31,", b"FF26B,non-elective,2021-04-01,2021-12-31,")
    (folder / "prices.csv").write_bytes(prices)
    manifest = (folder / "manifest.csv").read_text().splitlines()
    manifest = [f"File,prices.csv,{zlib.crc32(prices):08x}" if line.startswith("File,prices.csv,")
                else line for line in manifest]
    (folder / "manifest.csv").write_text("\n".join(manifest) + "\n")
    with pytest.raises(ValueError, match="prices several periods: name where"):
        talvik.Grouper(tariffs=folder)
    grouper = talvik.Grouper(tariffs=folder, date_column="Admitted")
    request = copy.deepcopy(EXAMPLE_REQUEST)
    for admitted, total in (("2021-12-31", Decimal("3363.75")), ("2022-01-01", None)):
        request["Spell"]["Episodes"][0]["Admitted"] = admitted
        assert grouper.price(grouper.group(request), request).total == total


@pytest.mark.parametrize("make, error", [
    (lambda g: talvik.Grouper(date_column="Admitted"), "give tariffs too"),
    (lambda g: talvik.Grouper().price({}, EXAMPLE_REQUEST), "no tariff set"),
    (lambda g: g.price(g.group(example_request("APC-ME-2")), EXAMPLE_REQUEST),
     "not the one these tables give"),
    (lambda g: g.group_frame(extract(), jobs=1), "no column of the frame"),
])
def test_pricing_misused(dated, make, error):
    with pytest.raises(ValueError, match=error):
        make(dated)

