"""Frames in and out of the grouper: the checks made before any work, the
cells of each column, the result frame with the columns it keeps, and frames
written as the command writes CSV."""

import re
import warnings

import numpy as np
import pandas as pd
from pandas.api import types

# A numbered column of a list item, such as Diagnosis_2.
_NUMBERED = re.compile(r"_[0-9]+$")
# dtypes whose values no record item takes.
_REFUSED_KINDS = {"M": "dates and times", "m": "durations", "c": "complex numbers",
                  "b": "booleans", "V": "raw bytes"}
# What a kept input column whose name the output has is called instead.
INPUT_PREFIX = "Input."


def frame_columns(frame, spell_key, mode, items, date_column=None):
    """The names and the cells (object arrays or lists) of the frame's columns, checked;
    `items` are the data item names, whose columns must hold what an item
    takes (the others are passed on as they are). The `date_column` pricing
    reads may hold dates and times: each is read as its day, YYYY-MM-DD, as
    a frame's to_csv writes a date."""
    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"group_frame takes a pandas DataFrame, not {type(frame).__name__}")
    names = list(frame.columns)
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"column names are data item names (text), not {name!r}")
    if len(set(names)) != len(names):
        twice = sorted({name for name in names if names.count(name) > 1})
        raise ValueError(f"the frame has more than one column named {', '.join(twice)}")
    if spell_key not in names:
        raise ValueError(f"the frame has no spell key column {spell_key!r} "
                         f"(give spell_key=...; the columns are {', '.join(names)})")
    if mode is None and "Group" not in names:
        raise ValueError("no grouping method: give mode=... or a \"Group\" column")
    columns = []
    for name in names:
        column = frame[name]
        dtype = column.dtype
        if name == date_column and dtype.kind == "M":
            column = column.dt.strftime("%Y-%m-%d").astype(object)
        elif dtype == object:
            pass
        elif isinstance(dtype, pd.CategoricalDtype) or types.is_string_dtype(dtype):
            column = column.astype(object)
        elif (dtype.kind in _REFUSED_KINDS or types.is_bool_dtype(dtype)) and \
                _NUMBERED.sub("", name) in items:
            raise TypeError(f"column {name!r} holds {_REFUSED_KINDS.get(dtype.kind, 'booleans')} "
                            f"({dtype}); give the items as text or whole numbers")
        # Objects as they lie in the frame (the grouper copies their text);
        # other values as Python's.
        columns.append(column.to_numpy() if column.dtype == object else column.tolist())
    return names, columns


def result_frame(frame, names, block, flags, numbers, warnings_text):
    """The grouped rows as a frame with the input's index: `block` holds the
    text columns as its rows, `flags` the boolean columns by name, `numbers`
    the columns of whole numbers by name: (values, missing) where every cell
    was a whole number as str() writes it, else their cells as text."""
    if block.shape[1] != len(frame):
        raise RuntimeError(f"the grouper gave {block.shape[1]} rows for {len(frame)}")
    texts = [name for name in names if name not in flags and name not in numbers]
    # dtype=object: pandas would look for dates in every text column.
    result = pd.DataFrame(block.T, columns=texts, index=frame.index, dtype=object, copy=False)
    for position, name in enumerate(names):
        if name in flags:
            result.insert(position, name, flags[name])
        elif name in numbers:
            column = numbers[name]
            if isinstance(column, tuple):
                column = pd.arrays.IntegerArray(*column)
            else:
                column = _whole_numbers(column)
            result.insert(position, name, column)
    result.attrs["warnings"] = warnings_text.splitlines()
    return result


def _whole_numbers(cells):
    """The cells (text) of a column of whole numbers as a pandas Int64 array,
    <NA> where a cell is empty; as they are if a cell holds anything else, so
    that nothing the grouper wrote is lost."""
    given = cells != ""
    try:
        numbers = cells[given].astype(np.int64)
    except (TypeError, ValueError, OverflowError):
        return cells
    values = np.zeros(len(cells), dtype=np.int64)
    values[given] = numbers
    return pd.arrays.IntegerArray(values, ~given)


def with_kept_columns(result, frame, carried):
    """The result with the frame's columns `carried` after its own, as they
    are; one whose name the result has under INPUT_PREFIX, with a warning."""
    kept = frame[carried]
    clashing = [name for name in carried if name in result.columns]
    if clashing:
        kept = kept.rename(columns={name: INPUT_PREFIX + name for name in clashing})
        warnings.warn("input columns whose names the output has come back as "
                      + ", ".join(INPUT_PREFIX + name for name in clashing), stacklevel=3)
    return pd.concat([result, kept], axis=1).__finalize__(result)


def _cell_text(cell):
    if isinstance(cell, (tuple, list, np.ndarray)):
        return ";".join(_cell_text(item) for item in cell)
    if isinstance(cell, (bool, np.bool_)):
        return "true" if cell else "false"
    if cell is None or cell is pd.NA or cell is pd.NaT or (isinstance(cell, float) and cell != cell):
        return ""
    return str(cell)


def csv_cells(frame):
    """The frame's cells as text, as `talvik group --format csv` writes them:
    list items joined by ";", booleans as true and false, whole numbers as
    digits and missing values empty. Works on each partition of a Dask
    frame too (frame.map_partitions(talvik.csv_cells))."""
    cells = {}
    for position, (_, column) in enumerate(frame.items()):
        if types.is_bool_dtype(column.dtype) and not column.hasnans:
            texts = np.where(column.to_numpy(dtype=bool), "true", "false").astype(object)
        else:
            texts = column.map(_cell_text).to_numpy(dtype=object)
        cells[position] = texts
    text = pd.DataFrame(cells, index=frame.index, columns=range(len(cells)), dtype=object)
    return text.set_axis(frame.columns, axis=1)


def to_csv(frame, path_or_buf=None, **options):
    """Writes a group_frame result as `talvik group --format csv` writes the
    same rows: its header, then csv_cells(frame), without the index (the
    text, when no path or buffer is given). Other options go to
    pandas.DataFrame.to_csv."""
    return csv_cells(frame).to_csv(path_or_buf, index=False, lineterminator="\n", **options)
