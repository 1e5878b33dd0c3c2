"""What `talvik group` writes for the database tests to compare with: the
responses, and the "Price" member of each line when it prices."""

import json
import os
import subprocess


def _group(build, lines, options):
    result = subprocess.run([os.path.join(build, "talvik"), "group", "-q", *options],
                            input="".join(line + "\n" for line in lines), capture_output=True,
                            text=True)
    if result.returncode not in (0, 1):
        raise RuntimeError(f"talvik group {' '.join(options)} failed: {result.stderr}")
    return result.stdout.splitlines()


def command_responses(build, lines, *options):
    """The response to each of `lines` that `talvik group` of BUILD writes."""
    return [json.loads(line) for line in _group(build, lines, options)]


def command_prices(build, lines, *options):
    """The text of the "Price" member, the last, of each line `talvik group
    --tariffs` writes for the demonstration tariffs."""
    tariffs = ["--tariffs", os.path.join(build, "tariffs", "demo")]
    member = ',"Price":'
    return [line[line.rindex(member) + len(member):-1]
            for line in _group(build, lines, [*tariffs, *options])]
