"""talvik.dask on a LocalCluster of two worker processes, on loopback: the
spells, shuffled between partitions, group to what `talvik group` writes."""

import dask.dataframe as dd
import pandas as pd
import pytest
from distributed import Client, LocalCluster

import talvik.dask
from conftest import as_text, run_group_csv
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
    # the input: two spells, as in the command.
    frame = pd.concat([frame, frame.iloc[:1]], ignore_index=True)
    expected = run_group_csv(command, frame, tmp_path, "--mode", "APC")
    episodes = dd.from_pandas(frame, npartitions=7, sort=False)
    grouped = client.compute(talvik.dask.group(episodes, mode="APC")).result(timeout=240)
    assert len(grouped) == len(frame)
    pd.testing.assert_frame_equal(as_text(grouped.sort_index()), expected)


def test_frame_indexed_by_the_spell_key(client):
    frame = apc_spells(200)
    local = talvik.Grouper().group_frame(frame, mode="APC")
    episodes = dd.from_pandas(frame.set_index("SpellId"), npartitions=3, sort=True)
    assert episodes.known_divisions
    grouped = client.compute(talvik.dask.group(episodes, mode="APC")).result(timeout=60)
    keys = ["SpellId", "EpisodeId"]
    pd.testing.assert_frame_equal(
        as_text(grouped).sort_values(keys, ignore_index=True),
        as_text(local).sort_values(keys, ignore_index=True))
