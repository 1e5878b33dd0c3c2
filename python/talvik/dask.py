"""Grouping a Dask DataFrame of episodes on a cluster.

    import talvik.dask
    grouped = talvik.dask.group(episodes, tables="/shared/tables/2024/", mode="APC")
    talvik.dask.to_csv(grouped, "grouped-*.csv")  # as `talvik group --format csv` writes
    priced = talvik.dask.group(episodes, mode="APC", tariffs=talvik.DEMO_TARIFFS)

Every spell is grouped inside one partition: unless the frame is indexed by
the spell key with known divisions (or partitioned=True says its partitions
already hold whole spells), it is shuffled on the spell key first, and the
rows of each partition are put back in their input order, so that
consecutive rows with the same key form a spell exactly as in
`talvik group`. Each worker process prepares a table set once per folder (and
tariff set) and groups its partitions with Grouper.group_frame.
"""

import threading

import dask.dataframe as dd
import pandas as pd

from . import Grouper, _prefix
from ._frames import csv_cells

# Where a row stood in the input, while the frame is shuffled.
_POSITION = "__talvik_position"
# Worker processes keep their prepared sets here, one per folder, tariff set
# and date column.
_GROUPERS = {}
_GROUPERS_LOCK = threading.Lock()


def grouper_for(tables, tariffs=None, date_column=None):
    """This process's Grouper for the folder (pricing with the tariff set and
    date column, when given), prepared on first use."""
    folder = _prefix(tables)
    key = (folder, tariffs, date_column)
    with _GROUPERS_LOCK:
        grouper = _GROUPERS.get(key)
        if grouper is None:
            grouper = _GROUPERS[key] = Grouper(folder, tariffs=tariffs, date_column=date_column)
        return grouper


def _prepare_here(tables, tariffs, date_column):
    grouper_for(tables, tariffs, date_column)


def prepare(client, tables=None, tariffs=None, date_column=None):
    """Prepares the tables (and loads the tariff set) on every worker of a
    distributed Client now, rather than with the first partition each
    groups."""
    client.run(_prepare_here, tables, tariffs, date_column)


def _group_partition(partition, tables, tariffs, date_column, mode, spell_key, episode_key, jobs,
                     keep_columns, reorder):
    if reorder:
        partition = partition.sort_values(_POSITION, kind="stable")
        positions = partition.pop(_POSITION).to_numpy()
    grouper = grouper_for(tables, tariffs, date_column)

    def grouped(rows):
        return grouper.group_frame(rows, mode, spell_key, episode_key, jobs, keep_columns)

    if not reorder or len(partition) < 2:
        return grouped(partition)
    # Rows of one key that were not next to each other in the input are spells
    # of their own, as in the command: group the runs between such gaps apart.
    keys = partition[spell_key].to_numpy()
    gaps = [i for i in range(1, len(partition))
            if keys[i] == keys[i - 1] and positions[i] != positions[i - 1] + 1]
    if not gaps:
        return grouped(partition)
    bounds = [0, *gaps, len(partition)]
    return pd.concat([grouped(partition.iloc[a:b]) for a, b in zip(bounds, bounds[1:])])


def _with_positions(frame):
    """The frame with each row's place in the input as a column."""
    lengths = frame.map_partitions(len).compute()
    offsets = [0]
    for length in lengths[:-1]:
        offsets.append(offsets[-1] + int(length))

    def number(partition, partition_info=None):
        start = offsets[partition_info["number"]] if partition_info else 0
        return partition.assign(**{_POSITION: range(start, start + len(partition))})

    meta = frame._meta.assign(**{_POSITION: pd.Series([], dtype="int64")})
    return frame.map_partitions(number, meta=meta)


def group(frame, tables=None, mode=None, spell_key="SpellId", episode_key="EpisodeId", jobs=1,
          partitioned=False, meta=None, keep_columns=False, tariffs=None, date_column=None):
    """Groups a Dask DataFrame of episodes; a Dask DataFrame of the results.

    The result has the columns and types of Grouper.group_frame (with
    keep_columns=True the input's columns that are no data item, as
    `talvik group --keep-columns all` keeps them; with tariffs=DIR, a tariff
    set every worker can read, the price columns of
    `talvik group --tariffs DIR`, each spell priced on the date in its
    column date_column or the set's one period) and each row keeps the
    input's index; rows come partition by partition, in input order within
    each spell. tables is a folder every worker can read (the demonstration
    tables when None); jobs is the threads per partition. Each spell is
    grouped inside one partition: a frame indexed by the spell key with known
    divisions (or partitioned=True) is taken as it is, any other is shuffled
    on the spell key and each partition put back in input order.
    to_csv(result, "grouped-*.csv") writes the command's CSV.
    """
    if not isinstance(frame, dd.DataFrame):
        raise TypeError(f"talvik.dask.group takes a Dask DataFrame, not {type(frame).__name__}")
    local = grouper_for(tables, tariffs, date_column)
    if frame.index.name == spell_key and spell_key not in frame.columns:
        # Sorted on the spell key: each spell lies in one partition already.
        partitioned = partitioned or frame.known_divisions
        frame = frame.reset_index()
    if meta is None:
        # The result's columns and types, from an empty frame like the input.
        meta = local.group_frame(frame._meta, mode, spell_key, episode_key,
                                 keep_columns=keep_columns)
        meta = meta.astype({name: bool for name in ("Spell.Success", "Success")})
    arguments = (local.tables, local.tariffs, local.date_column, mode, spell_key, episode_key,
                 jobs, keep_columns)
    if partitioned:
        return frame.map_partitions(_group_partition, *arguments, False, meta=meta)
    # The spell key's values spread over the partitions, then the input order.
    shuffled = _with_positions(frame).shuffle(spell_key, npartitions=frame.npartitions)
    return shuffled.map_partitions(_group_partition, *arguments, True, meta=meta)


def to_csv(frame, path, **options):
    """Writes a Dask frame of results as `talvik group --format csv` writes
    the same rows: each file its header, then the partitions' rows with
    talvik.csv_cells, without the index. Other options go to
    dask.dataframe.to_csv (single_file=True writes one file)."""
    cells = frame.map_partitions(csv_cells, meta=csv_cells(frame._meta))
    return cells.to_csv(path, index=False, lineterminator="\n", **options)
