"""Frames in and out of the grouper: the checks made before any work, the
cells of each column, and the result frame."""

import re

import pandas as pd
from pandas.api import types

# A numbered column of a list item, such as Diagnosis_2.
_NUMBERED = re.compile(r"_[0-9]+$")
# dtypes whose values no record item takes.
_REFUSED_KINDS = {"M": "dates and times", "m": "durations", "c": "complex numbers",
                  "b": "booleans", "V": "raw bytes"}


def frame_columns(frame, spell_key, mode, items):
    """The names and the cells (lists) of the frame's columns, checked;
    `items` are the data item names, whose columns must hold what an item
    takes (the others are passed on as they are)."""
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
        if isinstance(dtype, pd.CategoricalDtype) or types.is_string_dtype(dtype):
            column = column.astype(object)
        elif (dtype.kind in _REFUSED_KINDS or types.is_bool_dtype(dtype)) and \
                _NUMBERED.sub("", name) in items:
            raise TypeError(f"column {name!r} holds {_REFUSED_KINDS.get(dtype.kind, 'booleans')} "
                            f"({dtype}); give the items as text or whole numbers")
        columns.append(column.tolist())
    return names, columns


def result_frame(frame, names, block, flags, warnings):
    """The grouped rows as a frame with the input's index: `block` holds the
    object columns as its rows, `flags` the boolean columns by name."""
    if block.shape[1] != len(frame):
        raise RuntimeError(f"the grouper gave {block.shape[1]} rows for {len(frame)}")
    texts = [name for name in names if name not in flags]
    # dtype=object: pandas would look for dates in every text column.
    result = pd.DataFrame(block.T, columns=texts, index=frame.index, dtype=object, copy=False)
    for position, name in enumerate(names):
        if name in flags:
            result.insert(position, name, flags[name])
    result.attrs["warnings"] = warnings.splitlines()
    return result
