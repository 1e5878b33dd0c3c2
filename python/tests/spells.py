"""The example requests as frames of episodes, and any number of admitted
spells made from them (for the tests and the benchmark)."""

import glob
import json
import os

import numpy as np
import pandas as pd

SOURCE_DIR = os.environ.get("TALVIK_SOURCE_DIR",
                            os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLES = sorted(glob.glob(os.path.join(SOURCE_DIR, "examples", "*.jsonl")))
EXAMPLES = [path for path in EXAMPLES
            if not path.endswith((".expected.jsonl", ".explain.jsonl"))]


def episode_rows(requests):
    """One row per episode of the requests: SpellId, EpisodeId, the items;
    list items as ";" cells. A spell without episodes has no row."""
    rows = []
    for request in requests:
        spell = request["Spell"]
        for episode in spell.get("Episodes", []):
            row = {"SpellId": spell.get("Id", ""), "EpisodeId": episode.get("Id", "")}
            for name, value in episode.items():
                if name != "Id":
                    row[name] = ";".join(value) if isinstance(value, list) else value
            rows.append(row)
    return pd.DataFrame(rows).fillna("")


def apc_requests():
    requests = []
    for path in EXAMPLES:
        if os.path.basename(path).startswith("apc-"):
            with open(path, encoding="utf-8") as lines:
                requests += [json.loads(line) for line in lines if line.strip()]
    return requests


def apc_spells(count):
    """`count` admitted spells cycled from the APC examples, each with its own
    SpellId ("S0000012-" before the example's), as a frame of episodes."""
    examples = episode_rows(apc_requests())
    starts = examples["SpellId"].ne(examples["SpellId"].shift()).to_numpy()
    first_row = np.flatnonzero(starts)
    spells = len(first_row)
    ends = np.append(first_row[1:], len(examples))
    # Rows of spell n are those of example spell n % spells.
    numbers = np.arange(count)
    sizes = (ends - first_row)[numbers % spells]
    rows = np.repeat(first_row[numbers % spells], sizes) + (
        np.arange(sizes.sum()) - np.repeat(np.cumsum(sizes) - sizes, sizes))
    frame = examples.iloc[rows].reset_index(drop=True)
    prefix = pd.Series(np.repeat(numbers, sizes)).map("S{:07d}-".format)
    frame["SpellId"] = prefix + frame["SpellId"]
    return frame
