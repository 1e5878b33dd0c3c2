"""talvik.dask on a LocalCluster of two worker processes, on loopback: the
spells, shuffled between partitions, group to what `talvik group` writes."""

import dask.dataframe as dd
import pandas as pd
import pytest
from distributed import Client, LocalCluster

import talvik.dask
from conftest import group_csv_text
from spells import apc_spells

SPELLS = 50000


@pytest.fixture(scope="module")
def client():
    cluster = LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                           host="127.0.0.1", dashboard_address="127.0.0.1:0", protocol="tcp")
    with cluster, Client(cluster) as connected:
        yield connected


def test_cluster_groups_as_the_command(client, command, tmp_path):
    frame = apc_spells(SPELLS)
    # Partitions that cut spells apart, and a key that comes back later in
    # the input: two spells, as in the command. A column that is no data
    # item comes through as the command copies it.
    frame = pd.concat([frame, frame.iloc[:1]], ignore_index=True)
    frame["Ward"] = frame.index.map("W{}".format)
    expected = group_csv_text(command, frame, tmp_path, "--mode", "APC", "--keep-columns", "all")
    episodes = dd.from_pandas(frame, npartitions=7, sort=False)
    grouped = client.compute(talvik.dask.group(episodes, mode="APC", keep_columns=True))
    grouped = grouped.result(timeout=240)
    assert len(grouped) == len(frame)
    assert talvik.to_csv(grouped.sort_index()) == expected


def test_frame_indexed_by_the_spell_key(client, command, tmp_path):
    # Its partitions are taken as they are; the files to_csv writes hold the
    # command's header and rows.
    frame = apc_spells(200)
    episodes = dd.from_pandas(frame.set_index("SpellId"), npartitions=3, sort=True)
    assert episodes.known_divisions
    talvik.dask.to_csv(talvik.dask.group(episodes, mode="APC"), tmp_path / "grouped-*.csv",
                       compute_kwargs={"scheduler": client})
    header, *rows = group_csv_text(command, frame, tmp_path, "--mode", "APC").splitlines()
    files = sorted(tmp_path.glob("grouped-*.csv"))
    assert len(files) == 3
    written = []
    for path in files:
        first, *lines = path.read_text().splitlines()
        assert first == header
        written += lines
    assert sorted(written) == sorted(rows)


def test_cluster_prices_as_the_command(client, command, tmp_path):
    # The result's columns, known before anything is computed, end with the
    # price columns, and each partition is priced as the command prices.
    frame = apc_spells(5000)
    expected = group_csv_text(command, frame, tmp_path, "--mode", "APC", "--tariffs",
                              talvik.DEMO_TARIFFS)
    episodes = dd.from_pandas(frame, npartitions=3, sort=False)
    grouped = talvik.dask.group(episodes, mode="APC", tariffs=talvik.DEMO_TARIFFS)
    assert list(grouped.columns) == expected.splitlines()[0].split(",")
    assert list(grouped.columns[-3:]) == ["Price.Total", "Price.Setting", "Price.Flags"]
    assert (grouped.dtypes[-3:] == object).all()
    result = client.compute(grouped).result(timeout=240)
    assert talvik.to_csv(result.sort_index()) == expected
