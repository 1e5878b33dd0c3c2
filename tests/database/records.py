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


# The columns of a table of the spells' episodes, after "SpellId", "EpisodeId"
# and episode_no: diagnoses and SSC as arrays, procedures as ";" text.
APC_COLUMNS = [("PROCODET", "text"), ("Age", "integer"), ("SEX", "text"), ("CLASSPAT", "text"),
               ("ADMISORC", "text"), ("ADMIMETH", "text"), ("DISDEST", "text"),
               ("DISMETH", "text"), ("EpiDur", "integer"), ("MAINSPEF", "text"),
               ("TRETSPEF", "text"), ("CRITICALCAREDAYS", "integer"), ("SPCDAYS", "text"),
               ("REHABILITATIONDAYS", "text"), ("SSC", "text[]"), ("Diagnosis", "text[]"),
               ("Procedure", "text")]


def apc_table_sql(partitions):
    """The table apc_episodes, spread over partitions by the hash of its
    spell, so that each partition's spells can group in a parallel worker of
    their own."""
    columns = "".join(f', "{name}" {kind}' for name, kind in APC_COLUMNS)
    return (f'CREATE TABLE apc_episodes ("SpellId" text, "EpisodeId" text, episode_no integer'
            f'{columns}) PARTITION BY HASH ("SpellId");\n' +
            "".join(f"CREATE TABLE apc_episodes_{i} PARTITION OF apc_episodes"
                    f" FOR VALUES WITH (MODULUS {partitions}, REMAINDER {i});\n"
                    for i in range(partitions)))


def apc_cells(spells, array):
    """The cells of each episode's row, None for a value not given; `array`
    writes a list the table holds as an array."""
    for spell in spells:
        for number, episode in enumerate(spell["Episodes"]):
            cells = [spell["Id"], episode.get("Id"), str(number)]
            for name, kind in APC_COLUMNS:
                value = episode.get(name)
                if isinstance(value, list):
                    value = array(value) if kind == "text[]" else ";".join(value)
                cells.append(value)
            yield cells


def apc_copy_lines(spells):
    """The rows of apc_episodes, as COPY FROM STDIN reads them."""
    for cells in apc_cells(spells, lambda values: "{" + ",".join(f'"{v}"' for v in values) + "}"):
        yield "\t".join("\\N" if cell is None else copy_text(cell) for cell in cells) + "\n"


def apc_csv_rows(spells):
    """The same rows as the cells of a CSV extract talvik group reads, its
    header first, lists as ";" text."""
    yield ["SpellId", "EpisodeId", "episode_no"] + [name for name, _ in APC_COLUMNS]
    for cells in apc_cells(spells, ";".join):
        yield ["" if cell is None else cell for cell in cells]


def copy_text(value):
    """A value as COPY's text format writes it."""
    return (value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))
