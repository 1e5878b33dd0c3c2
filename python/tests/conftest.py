"""What the tests share: the command built beside the package, and the CSV
it writes for a frame."""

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


def group_csv_text(command, frame, tmp_path, *options):
    """The CSV `talvik group --format csv` writes for the frame, with
    `--keep-columns none` unless `options` say otherwise: group_frame gives the
    input's other columns back only with keep_columns."""
    source = tmp_path / "in.csv"
    frame.to_csv(source, index=False)
    carry = [] if "--keep-columns" in options else ["--keep-columns", "none"]
    done = subprocess.run([command, "group", "-q", "--format", "csv", *carry, *options,
                           str(source)],
                          capture_output=True, check=False, text=True)
    assert done.returncode in (0, 1), done.stderr
    return done.stdout


def run_group_csv(command, frame, tmp_path, *options):
    """What `talvik group --format csv` writes for the frame, read as text."""
    text = group_csv_text(command, frame, tmp_path, *options)
    return pd.read_csv(io.StringIO(text), dtype=str, keep_default_na=False)
