"""Talvik for Python: group hospital activity records into HRGs.

    import talvik
    grouper = talvik.Grouper()               # the demonstration tables
    grouper.group({"Group": "EM", "Spell": {...}})
    grouped = grouper.group_frame(frame, mode="APC")  # one row per episode
    talvik.to_csv(grouped, "grouped.csv")    # the CSV `talvik group --format csv` writes

    priced = talvik.Grouper(tariffs=talvik.DEMO_TARIFFS)  # prices as well
    priced.group_frame(frame, mode="APC")    # with Price.Total, Price.Setting, Price.Flags
    priced.price(priced.group(request), request).total   # Decimal("3363.75")

Each Grouper holds one prepared table set; several in one process are
independent. The grouping runs in C++ without the GIL.
"""

import json
import os
import warnings

from . import _talvik
from ._demo_tables import DEMO_TABLES, DEMO_TARIFFS
from ._prices import NoPrice, Price, PriceComponent, TariffFault, TariffsError, price_from_json

__all__ = ["Grouper", "TablesError", "TariffsError", "TariffFault", "Price", "PriceComponent",
           "NoPrice", "DEMO_TABLES", "DEMO_TARIFFS", "csv_cells", "to_csv"]

# The columns of the command's CSV that hold booleans.
_BOOLEAN_COLUMNS = frozenset({"Spell.Success", "Success"})
# The schema's types of list items and of whole numbers.
_LIST_TYPE = "stringarray"


def __getattr__(name):
    # The frame helpers, with pandas, only when asked for: requests need neither.
    if name in ("csv_cells", "to_csv"):
        from . import _frames
        return getattr(_frames, name)
    raise AttributeError(f"module 'talvik' has no attribute {name!r}")


class TablesError(RuntimeError):
    """A table set that did not prepare, or that is damaged: which folder, and
    what was wrong (the files it could not open, the loader's message, the
    modes that failed, the damaged files with their problem)."""

    def __init__(self, report):
        self.folder = report["folder"]
        self.missing_files = list(report["missing_files"])
        self.loader_message = report["loader_message"]
        self.failed_modes = list(report["failed_modes"])
        self.damaged_files = dict(report["damaged_files"])
        super().__init__(report["text"])


def _prefix(tables):
    folder = DEMO_TABLES if tables is None else os.fspath(tables)
    return folder if folder.endswith("/") else folder + "/"


class Grouper(_talvik.Grouper):
    """One prepared table set (the demonstration set when tables is None).

    The set is read as `talvik group` reads it: a set that does not prepare,
    or one with a file cut short or damaged (which would group with the rows
    before the damage and no word), raises TablesError; with
    allow_damaged_tables=True a damaged set is used all the same, with a
    warning.

    With tariffs=DIR (a tariff set's folder, such as DEMO_TARIFFS) it prices
    as `talvik group --tariffs DIR` does: group_frame adds the price columns
    and price() gives a record's price in parts. A set with faults raises
    TariffsError with every one of them. date_column names where each
    record's activity date is (an item of the response's spell or the
    request's first episode, or a frame's column, a data item or not); a set
    of several periods needs it, one of a single period prices every record
    on that period without it.
    """

    def __init__(self, tables=None, allow_damaged_tables=False, tariffs=None, date_column=None):
        folder = _prefix(tables)
        tariff_folder = None if tariffs is None else os.fspath(tariffs)
        if date_column is not None and not isinstance(date_column, str):
            raise TypeError(f"date_column is a column or item name, not {date_column!r}")
        if date_column and tariff_folder is None:
            raise ValueError("date_column says where the activity date is for pricing: "
                             "give tariffs too")
        super().__init__(folder, bool(allow_damaged_tables), tariff_folder or "", date_column or "")
        preparation = self._preparation()
        if preparation["verdict"] != "ready":
            raise TablesError(preparation)
        if tariff_folder is not None:
            faults = self._tariff_faults()
            if faults or not tariff_folder:
                raise TariffsError(tariff_folder, faults or [(tariff_folder, 0, "is not a folder")])
            if not date_column and not self._single_tariff_period():
                raise ValueError(f"the tariff set {tariff_folder} prices several periods: name "
                                 "where each record's activity date is with date_column")
        if preparation["text"]:
            warnings.warn(preparation["text"], stacklevel=2)
        self.tables = folder
        self.tariffs = tariff_folder
        self.date_column = date_column or None
        self._schema = json.loads(self._schema_json())
        self._modes = tuple(self._mode_names())
        items = set()
        types = {}  # output column: the schema's type of its item
        for mode in self._schema["SpellEpisode"]["Modes"]:
            for level in ("InputSpellFields", "InputEpisodeFields"):
                items.update(field["Name"] for field in mode.get(level, []))
            for level, prefix in (("OutputSpellFields", "Spell."), ("OutputEpisodeFields", "")):
                types.update((prefix + field["Name"], field.get("Type"))
                             for field in mode.get(level, []))
        self._items = frozenset(items)
        self._list_columns = frozenset(name for name, kind in types.items() if kind == _LIST_TYPE)
        whole_numbers = frozenset(_talvik._whole_number_items())
        self._integer_columns = frozenset(name for name in types
                                          if name.removeprefix("Spell.") in whole_numbers)

    @property
    def modes(self):
        """The grouping methods this set answers to, such as "APC"."""
        return self._modes

    def group_json(self, text):
        """Groups one request given as JSON text; the response as JSON text,
        exactly as CS_Process writes it."""
        if not isinstance(text, str):
            raise TypeError(f"a request is JSON text, not {type(text).__name__}")
        return self._group_json(text)

    def group(self, request):
        """Groups one request (a dict, or JSON text); the response as a dict."""
        return json.loads(self._group_json(_request_text(request)))

    def schema(self):
        """What every mode accepts and returns, as `talvik schema` prints it."""
        return json.loads(self._schema_json())

    def group_frame(self, frame, mode=None, spell_key="SpellId", episode_key="EpisodeId", jobs=1,
                    keep_columns=False):
        """Groups a pandas DataFrame of episodes, one row each.

        Exactly as `talvik group --format csv --keep-columns none` groups the
        same rows: consecutive rows with the same spell key form a spell;
        without mode, a "Group" column names each spell's method. List items
        are Python lists, tuples, one-dimensional NumPy arrays (what list
        columns read from Parquet or Arrow hold), ";" cells or numbered
        columns (Diagnosis_1, ...); numbers are whole numbers; a missing value
        is an item not given.

        The result has one row per input row, the input's index and the
        command's columns: Spell.Success and Success are booleans, list items
        tuples (which equal cells share), counts of days and episodes
        (EpiDur, EpiCount, CRITICALCAREDAYS, ...) pandas Int64 (<NA> where
        absent), the others text as the command
        writes it. Rows the grouper could not group are error rows; the
        warnings the command would print are in result.attrs["warnings"].
        talvik.to_csv(result) writes the CSV the command writes.

        With tariffs, the columns Price.Total, Price.Setting and Price.Flags
        follow, with the cells of `talvik group --format csv --tariffs`: each
        spell's price on its first grouped row, as text (empty where there is
        none; the flags then say why). The date_column may hold text
        (YYYYMMDD or YYYY-MM-DD) or pandas dates and times, each read as its
        day.

        keep_columns=True adds, as `--keep-columns all` does, the input's
        columns that are no data item, as they are (with their types), after
        the command's; one whose name the output has comes back as
        "Input.NAME", with a warning.

        jobs=N groups on up to N threads, each with its own copy of the
        tables: a thread per batch of about 4096 rows (whole spells), so a
        small frame uses fewer. N may be at most 4 per core this process may
        use; more raises ValueError naming the bound.

        A frame without the spell key, an unknown mode, jobs out of bounds or
        a data item's column of a type no item takes (dates, booleans) raises
        ValueError or TypeError before anything is grouped; a data item's cell
        no item can take (a fraction, a dict, an array of two dimensions) or
        any cell with a line break raises TypeError naming its column and
        row, and nothing is returned.
        """
        from ._frames import frame_columns, result_frame, with_kept_columns

        if not isinstance(jobs, int) or isinstance(jobs, bool) or jobs < 1:
            raise ValueError(f"jobs must be a whole number of 1 or more, not {jobs!r}")
        if mode is not None and mode not in self._modes:
            raise ValueError(f"unknown mode {mode!r}; the methods are {', '.join(self._modes)}")
        names, columns = frame_columns(frame, spell_key, mode, self._items, self.date_column)
        names, block, flags, numbers, messages, carried = self._group_rows(
            names, columns, mode or "", spell_key, episode_key or "", jobs, _BOOLEAN_COLUMNS,
            self._list_columns, self._integer_columns)
        result = result_frame(frame, names, block, flags, numbers, messages)
        if keep_columns:
            result = with_kept_columns(result, frame, carried)
        return result

    def price(self, response, request):
        """The price of the record `request` grouped to as `response` (each a
        dict or JSON text, as group() takes and gives them), worked out as
        `talvik group --tariffs` prices it: a Price with the setting, date
        and provider, each component with its inputs, arithmetic and amount,
        and the total as a Decimal; or no total and the reasons.

        The request is needed: it names the grouping method, and its first
        episode holds the items the setting rules read, the provider and the
        activity date. It is grouped again, asking for the stay the price
        reads (SpellReportingEpiDur), and a response other than the one this
        grouper gives it (its "Explain" and "Price" members aside) raises
        ValueError rather than pricing what it does not say.
        """
        if self.tariffs is None:
            raise ValueError("this grouper has no tariff set: give Grouper(tariffs=DIR)")
        given = _response_object(response)
        grouped, member, why = self._price_json(_request_text(request))
        if _without_explanations(given) != json.loads(grouped):
            raise ValueError("the response is not the one these tables give the request: "
                             "price the response group() gave for it")
        return price_from_json(member, why)

    def explain(self, request):
        """Groups one request (a dict, or JSON text) and explains the result.

        The response as `group` gives it, with an "Explain" member on the
        spell and on each episode: the HRG reached, the steps with the table
        rows that fired, each chapter's candidate and the winner, each code's
        role and the reason behind an error group (as CS_ProcessExplained
        writes it).
        """
        return json.loads(self._explain_json(_request_text(request)))


def _request_text(request):
    if isinstance(request, dict):
        return json.dumps(request)
    if not isinstance(request, str):
        raise TypeError(f"a request is a dict or JSON text, not {type(request).__name__}")
    return request



def _response_object(response):
    if isinstance(response, dict):
        return response
    if not isinstance(response, str):
        raise TypeError(f"a response is a dict or JSON text, not {type(response).__name__}")
    read = json.loads(response)
    if not isinstance(read, dict):
        raise ValueError(f"a response is a JSON object, not {type(read).__name__}")
    return read


def _without_explanations(response):
    """The response without what explain() and the command's --tariffs add:
    the "Explain" members of the spell and its episodes, and "Price"."""
    plain = {name: value for name, value in response.items() if name not in ("Explain", "Price")}
    episodes = plain.get("Episodes")
    if isinstance(episodes, list):
        plain["Episodes"] = [
            {name: value for name, value in episode.items() if name != "Explain"}
            if isinstance(episode, dict) else episode for episode in episodes]
    return plain
