"""What the tests share: the command built beside the package, and its CSV
beside a group_frame result."""

import io
import os
import subprocess

import pandas as pd
import pytest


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
        elif column.map(lambda cell: isinstance(cell, tuple)).any():
            text[name] = column.map(";".join)
    return text.reset_index(drop=True)
