"""Records for the database tests and the benchmark: the example requests,
their spells as rows of episodes, and any number of admitted spells made
from the APC examples."""

import glob
import json
import os
import random

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

def example_files():
    files = sorted(glob.glob(os.path.join(SOURCE_DIR, "examples", "*.jsonl")))
    return [path for path in files if not path.endswith((".expected.jsonl", ".explain.jsonl"))]


def example_requests():
    """(file name, request text) of every example request, in file order."""
    requests = []
    for path in example_files():
        with open(path, encoding="utf-8") as lines:
            requests += [(os.path.basename(path), line.rstrip("\n")) for line in lines
                         if line.strip()]
    return requests


def episode_rows(request, form):
    """The rows a table of episodes would hold for the request's spell, its
    lists as JSON arrays (form 0), ";" text (form 1) or numbered columns
    (form 2); None for a request rows cannot hold as it is (other members,
    no episodes, an episode without an Id, which rows would number, values
    rows would trim, split or drop)."""
    if set(request) - {"Group", "Spell"} or not isinstance(request.get("Spell"), dict):
        return None
    spell = request["Spell"]
    episodes = spell.get("Episodes")
    if set(spell) - {"Id", "Episodes"} or not isinstance(episodes, list) or not episodes:
        return None
    rows = []
    for episode in episodes:
        if not isinstance(episode, dict) or "Id" not in episode:
            return None
        row = {"SpellId": spell["Id"]} if "Id" in spell else {}
        for name, value in episode.items():
            values = value if isinstance(value, list) else [value]
            if not all(isinstance(v, str) and v == v.strip() and ";" not in v for v in values):
                return None
            if name == "Id":
                row["EpisodeId"] = value
            elif not isinstance(value, list):
                row[name] = value
            elif "" in value:
                return None
            elif form == 0:
                row[name] = value
            elif form == 1:
                row[name] = ";".join(value)
            else:
                row.update({f"{name}_{i + 1}": v for i, v in enumerate(value)})
        rows.append(row)
    return rows


def apc_spells(episodes, seed=1):
    """Admitted spells of `episodes` episodes in all, each an APC example's
    spell with an Id of its own ("G0000012") and, for most, other ages and
    lengths of stay, so that they group to many HRGs. Each is a dict of Id
    and Episodes; empty lists and values are left out."""
    examples = []
    for path in example_files():
        if os.path.basename(path).startswith("apc-"):
            with open(path, encoding="utf-8") as lines:
                for line in lines:
                    request = json.loads(line)
                    if request["Spell"].get("Episodes"):
                        examples.append(request["Spell"]["Episodes"])
    chance = random.Random(seed)
    spells = []
    total = 0
    while total < episodes:
        source = chance.choice(examples)[:episodes - total]
        vary = chance.random() < 0.7
        age = str(chance.randint(0, 99))
        spell = []
        for episode in source:
            episode = {name: value for name, value in episode.items() if value not in ("", [])}
            if vary:
                episode["Age"] = age
                episode["EpiDur"] = str(chance.randint(0, 40))
            spell.append(episode)
        spells.append({"Id": f"G{len(spells):07d}", "Episodes": spell})
        total += len(spell)
    return spells


def request_line(mode, spell):
    return json.dumps({"Group": mode, "Spell": spell}, separators=(",", ":"))
