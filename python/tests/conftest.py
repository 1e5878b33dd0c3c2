"""What the tests share: the command built beside the package, the example
requests, and admitted spells as a frame of episodes."""

import glob
import io
import json
import os
import subprocess

import pandas as pd
import pytest

SOURCE_DIR = os.environ.get("TALVIK_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = sorted(glob.glob(os.path.join(SOURCE_DIR, "examples", "*.jsonl")))
EXAMPLES = [path for path in EXAMPLES if not path.endswith(".expected.jsonl")]


@pytest.fixture(scope="session")
def command():
    path = os.environ.get("TALVIK_CLI_PATH")
    if not path:
        pytest.skip("TALVIK_CLI_PATH names the talvik command (ctest sets it)")
    return path


def run_group_csv(command, frame, tmp_path, *options):
    """What `talvik group --format csv` writes for the frame, read as text."""
    source = tmp_path / "in.csv"
    frame.to_csv(source, index=False)
    done = subprocess.run([command, "group", "-q", "--format", "csv", *options, str(source)],
                          capture_output=True, check=False)
    assert done.returncode in (0, 1), done.stderr.decode()
    return pd.read_csv(io.BytesIO(done.stdout), dtype=str, keep_default_na=False)


def as_text(result):
    """A group_frame result as the command's CSV cells."""
    text = result.copy()
    for name in text.columns:
        column = text[name]
        if column.dtype == bool:
            text[name] = column.map({True: "true", False: "false"})
        elif column.map(lambda cell: isinstance(cell, list)).any():
            text[name] = column.map(";".join)
    return text.reset_index(drop=True)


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
    SpellId, as a frame of episodes."""
    examples = episode_rows(apc_requests())
    spells = [group for _, group in examples.groupby("SpellId", sort=False)]
    pieces = []
    for n in range(count):
        piece = spells[n % len(spells)].copy()
        piece["SpellId"] = f"S{n:07d}-" + piece["SpellId"]
        pieces.append(piece)
    return pd.concat(pieces, ignore_index=True)
