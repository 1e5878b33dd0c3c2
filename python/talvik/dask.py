"""Grouping a Dask DataFrame of episodes on a cluster.

    import talvik.dask
    grouped = talvik.dask.group(episodes, tables="/shared/tables/2024/", mode="APC")

Every spell is grouped inside one partition: unless the frame is indexed by
the spell key with known divisions (or partitioned=True says its partitions
already hold whole spells), it is shuffled on the spell key first, and the
rows of each partition are put back in their input order, so that
consecutive rows with the same key form a spell exactly as in
`talvik group`. Each worker process prepares a table set once per folder and
groups its partitions with Grouper.group_frame.
"""

import threading

import dask.dataframe as dd
import pandas as pd

from . import Grouper, _prefix

# Where a row stood in the input, while the frame is shuffled.
_POSITION = "__talvik_position"
# Worker processes keep their prepared sets here, one per folder.
_GROUPERS = {}
_GROUPERS_LOCK = threading.Lock()


def grouper_for(tables):
    """This process's Grouper for the folder, prepared on first use."""
    folder = _prefix(tables)
    with _GROUPERS_LOCK:
        grouper = _GROUPERS.get(folder)
        if grouper is None:
            grouper = _GROUPERS[folder] = Grouper(folder)
        return grouper


def _prepare_here(tables):
    grouper_for(tables)


def prepare(client, tables=None):
    """Prepares the tables on every worker of a distributed Client now, rather
    than with the first partition each groups."""
    client.run(_prepare_here, tables)


def _group_partition(partition, tables, mode, spell_key, episode_key, jobs, reorder):
    if reorder:
        partition = partition.sort_values(_POSITION, kind="stable")
        positions = partition.pop(_POSITION).to_numpy()
    grouper = grouper_for(tables)
    if not reorder or len(partition) < 2:
        return grouper.group_frame(partition, mode, spell_key, episode_key, jobs)
    # Rows of one key that were not next to each other in the input are spells
    # of their own, as in the command: group the runs between such gaps apart.
    keys = partition[spell_key].to_numpy()
    gaps = [i for i in range(1, len(partition))
            if keys[i] == keys[i - 1] and positions[i] != positions[i - 1] + 1]
    if not gaps:
        return grouper.group_frame(partition, mode, spell_key, episode_key, jobs)
    bounds = [0, *gaps, len(partition)]
    return pd.concat([grouper.group_frame(partition.iloc[a:b], mode, spell_key, episode_key, jobs)
                      for a, b in zip(bounds, bounds[1:])])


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
          partitioned=False, meta=None):
    """Groups a Dask DataFrame of episodes; a Dask DataFrame of the results.

    The result has the columns of Grouper.group_frame and each row keeps the
    input's index; rows come partition by partition, in input order within
    each spell. tables is a folder every worker can read (the demonstration
    tables when None); jobs is the threads per partition.
    """
    if not isinstance(frame, dd.DataFrame):
        raise TypeError(f"talvik.dask.group takes a Dask DataFrame, not {type(frame).__name__}")
    local = grouper_for(tables)
    if frame.index.name == spell_key and spell_key not in frame.columns:
        # Sorted on the spell key: each spell lies in one partition already.
        partitioned = partitioned or frame.known_divisions
        frame = frame.reset_index()
    if meta is None:
        # The result's columns and types, from an empty frame like the input.
        meta = local.group_frame(frame._meta, mode, spell_key, episode_key)
        meta = meta.astype({name: bool for name in ("Spell.Success", "Success")})
    arguments = (local.tables, mode, spell_key, episode_key, jobs)
    if partitioned:
        return frame.map_partitions(_group_partition, *arguments, False, meta=meta)
    # The spell key's values spread over the partitions, then the input order.
    shuffled = _with_positions(frame).shuffle(spell_key, npartitions=frame.npartitions)
    return shuffled.map_partitions(_group_partition, *arguments, True, meta=meta)
