"""Talvik for Python: group hospital activity records into HRGs.

    import talvik
    grouper = talvik.Grouper()               # the demonstration tables
    grouper.group({"Group": "EM", "Spell": {...}})
    grouper.group_frame(frame, mode="APC")   # one row per episode, as `talvik group --format csv`

Each Grouper holds one prepared table set; several in one process are
independent. The grouping runs in C++ without the GIL.
"""

import json
import os

from . import _talvik
from ._demo_tables import DEMO_TABLES

__all__ = ["Grouper", "TablesError", "DEMO_TABLES"]

# The columns of the command's CSV that hold booleans.
_BOOLEAN_COLUMNS = frozenset({"Spell.Success", "Success"})
_LIST_TYPE = "stringarray"


class TablesError(RuntimeError):
    """A table set that did not prepare: which folder, and what was wrong."""

    def __init__(self, report):
        self.folder = report["folder"]
        self.missing_files = list(report["missing_files"])
        self.loader_message = report["loader_message"]
        self.failed_modes = list(report["failed_modes"])
        super().__init__(report["text"])


def _prefix(tables):
    folder = DEMO_TABLES if tables is None else os.fspath(tables)
    return folder if folder.endswith("/") else folder + "/"


class Grouper:
    """One prepared table set (the demonstration set when tables is None)."""

    def __init__(self, tables=None):
        self.tables = _prefix(tables)
        self._set = _talvik.TableSet(self.tables)
        if not self._set.prepared:
            raise TablesError(self._set.report())
        self._schema = json.loads(self._set.schema())
        self._modes = tuple(self._set.modes())
        lists = set()
        items = set()
        for mode in self._schema["SpellEpisode"]["Modes"]:
            for level in ("InputSpellFields", "InputEpisodeFields"):
                items.update(field["Name"] for field in mode.get(level, []))
            for level, prefix in (("OutputSpellFields", "Spell."), ("OutputEpisodeFields", "")):
                lists.update(prefix + field["Name"] for field in mode.get(level, [])
                             if field.get("Type") == _LIST_TYPE)
        self._list_columns = frozenset(lists)
        self._items = frozenset(items)

    @property
    def modes(self):
        """The grouping methods this set answers to, such as "APC"."""
        return self._modes

    def group_json(self, text):
        """Groups one request given as JSON text; the response as JSON text."""
        if not isinstance(text, str):
            raise TypeError(f"a request is JSON text, not {type(text).__name__}")
        return self._set.group_json(text)

    def group(self, request):
        """Groups one request (a dict, or JSON text); the response as a dict."""
        if isinstance(request, dict):
            request = json.dumps(request)
        elif not isinstance(request, str):
            raise TypeError(f"a request is a dict or JSON text, not {type(request).__name__}")
        return json.loads(self._set.group_json(request))

    def schema(self):
        """What every mode accepts and returns, as `talvik schema` prints it."""
        return json.loads(self._set.schema())

    def group_frame(self, frame, mode=None, spell_key="SpellId", episode_key="EpisodeId", jobs=1,
                    keep_columns=False):
        """Groups a pandas DataFrame of episodes, one row each.

        Consecutive rows with the same spell key form a spell. The result has
        one row per input row, with the input's index and the columns of
        `talvik group --format csv --keep-columns none`; Success columns are booleans, list
        items tuples. List items are given as Python lists, ";" cells
        or numbered columns (Diagnosis_1, ...). Rows that cannot be grouped
        are error rows; the warnings are in result.attrs["warnings"]. jobs=N
        groups on N threads, each with its own copy of the tables.
        keep_columns=True carries the input's other columns through, as
        they are, after the command's.
        """
        import pandas as pd  # only frames need pandas

        from ._frames import frame_columns, result_frame

        if not isinstance(jobs, int) or isinstance(jobs, bool) or jobs < 1:
            raise ValueError(f"jobs must be a whole number of 1 or more, not {jobs!r}")
        if mode is not None and mode not in self._modes:
            raise ValueError(f"unknown mode {mode!r}; the methods are {', '.join(self._modes)}")
        names, columns = frame_columns(frame, spell_key, mode, self._items)
        grouped = self._set.group_rows(names, columns, mode or "", spell_key, episode_key or "",
                                       jobs, _BOOLEAN_COLUMNS, self._list_columns)
        result = result_frame(frame, *grouped)
        if keep_columns:
            kept = [name for name in frame.columns if name not in result.columns]
            result = pd.concat([result, frame[kept]], axis=1).__finalize__(result)
        return result

    def explain(self, request):
        """Groups one request (a dict, or JSON text) and explains the result.

        The response as `group` gives it, with an "Explain" member on the
        spell and on each episode: the HRG reached, the steps with the table
        rows that fired, each chapter's candidate and the winner, each code's
        role and the reason behind an error group (as CS_ProcessExplained
        writes it).
        """
        if isinstance(request, dict):
            request = json.dumps(request)
        elif not isinstance(request, str):
            raise TypeError(f"a request is a dict or JSON text, not {type(request).__name__}")
        return json.loads(self._set.explain_json(request))
