"""read_output(): a converter's output read back into a ConversionResult.

The output is read by its fixed layout, from its end: "$end", the "$coordinates" block, the
"$cell vectors" block, the count line and its keywords, the "ck_c" lines of the cell atoms, then
the "ck_f" lines of the sites and the "ck_Op" lines of the operations. Numbers are as precise as
the output writes them; a value too wide for its field (written as asterisks) is read back as
NaN. The site labels are not in the output: they are read back empty.
"""

import os
import re

import numpy as np

from ._latticefiller import ConversionResult, _counted_occupancies

# The ways a run can end, as the result's state numbers them.
_COMPLETE, _STOPPED, _NO_STRUCTURE = 0, 1, 2
_NO_ABC, _SYMMETRY_OP_XYZ, _TOO_MANY_ATOMS, _TOO_MANY_OPERATIONS, _NO_CELL = 1, 2, 3, 4, 5
_MAX_OPERATIONS, _MAX_ATOMS = 196, 10000
_STOP_TEXTS = {_NO_ABC: "no ABC", _SYMMETRY_OP_XYZ: "symmetry op xyz",
               _TOO_MANY_ATOMS: "too many atoms",
               _TOO_MANY_OPERATIONS: "too many symmetry operations"}

_NUMBER = r"[ *+\-.0-9A-Za-z]"
_OPERATION = re.compile(r"ck_Op(?P<number>[ 0-9]{3}[0-9])(?P<values>(?:[ \-0-9]{5}[ \-0-9]{3}"
                        r"[ \-0-9]{3}){4})  [TF]  .*")
_SITE = re.compile(r"ck_f (?P<symbol>..)  (?P<xyz>" + _NUMBER + r"{30})(?P<number>[ 0-9]{6})"
                   r"  >>(?P<occupancy>.{8})<<")
_ATOM = re.compile(r"(?P<symbol>..)   (?P<xyz>" + _NUMBER + r"{30})(?P<number>[ 0-9*]{6})"
                   r"(?P<site>[ 0-9]{6})  ck_c")
_COUNT = re.compile(r"(?P<count>[ 0-9*]{5}) atoms in cell")
_VECTOR = re.compile(r" {10}(?P<xyz>" + _NUMBER + r"{60})")
_COORDINATES = re.compile(r"(?P<symbol>..) {8}(?P<xyz>" + _NUMBER + r"{60})  0(?P<number>"
                          r"[ 0-9*]{4})(?P<nearest>" + _NUMBER + r"{7})  0\.000")
_END = re.compile(r"\$end   (?P<operations>[ 0-9]{4}).*")

_WARNINGS = ("Warning ish 5->", "Warning unidentified char >>", "not an Op, guessing",
             " Error kdum reading atom_site_fract", "ck_L>>")


class OutputError(ValueError):
    """An output that is not a converter's output as it writes one: damaged or cut short.
    str(error) says where; error.line is the line number (from 1)."""

    def __init__(self, line, message, path=None):
        self.line = line
        self.path = path
        where = f"{path}: " if path is not None else ""
        super().__init__(f"{where}line {line}: {message}")


class _Lines:
    def __init__(self, text, path):
        self.lines = text.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()  # the line feed that ends the last line
        self.path = path

    def fail(self, index, message):
        raise OutputError(index + 1, message, self.path)

    def match(self, pattern, index, what):
        if not 0 <= index < len(self.lines):
            self.fail(max(index, 0), f"the output ends where {what} was due")
        found = pattern.fullmatch(self.lines[index])
        if not found:
            self.fail(index, f"{what} was due, not {self.lines[index][:60]!r}")
        return found

    def index_of(self, text, before, what):
        for index in range(before - 1, -1, -1):
            if self.lines[index] == text:
                return index
        self.fail(before, f"no {what!r} line before this one")


def _reals(lines, index, text, width, what):
    values = []
    for start in range(0, len(text), width):
        field = text[start:start + width].strip()
        if field and set(field) == {"*"}:
            values.append(float("nan"))  # a value too wide for its field: not in the output
            continue
        try:
            values.append(float(field))
        except ValueError:
            lines.fail(index, f"{what}: {field!r} is no number")
    return values


def _integer(lines, index, text, what):
    try:
        return int(text)
    except ValueError:
        lines.fail(index, f"{what}: {text.strip()!r} is no whole number")


def _whole(text):
    """The whole number a field holds, or None."""
    try:
        return int(text)
    except ValueError:
        return None


def _operations(lines, last):
    """The "ck_Op" lines 1 to `last` (a rejected line after the last operation has the next
    number; a later line of the same number replaces an earlier one)."""
    found = {}
    for index, line in enumerate(lines.lines):
        if line.startswith("ck_Op"):
            written = _OPERATION.fullmatch(line)
            number = _whole(written["number"]) if written else None
            if number is not None and number <= last:
                found[number] = [_integer(lines, index, written["values"][k:k + w],
                                          "an operation's value")
                                 for k, w in _widths_of_operation()]
    missing = [k for k in range(1, last + 1) if k not in found]
    if missing:
        lines.fail(len(lines.lines) - 1, f"no \"ck_Op\" line for operation {missing[0]}")
    values = np.array([found[k] for k in range(1, last + 1)], dtype=np.int32).reshape(last, 12)
    return values[:, :9].reshape(last, 3, 3), values[:, 9:]


def _widths_of_operation():
    start = 0
    for _ in range(4):
        for width in (5, 3, 3):
            yield start, width
            start += width


def _sites(lines, before):
    """The symbols' sites: the "ck_f" lines before line `before`, numbered 1, 2, ..."""
    texts = []
    for index in range(before):
        line = lines.lines[index]
        if line.startswith("ck_f "):
            written = lines.match(_SITE, index, "a \"ck_f\" site line")
            if _whole(written["number"]) != len(texts) + 1:
                lines.fail(index, f"site {len(texts) + 1} was due, not {written['number'].strip()}")
            texts.append(written["occupancy"])
    return texts


def _warnings(lines, partial):
    counts = [sum(line.startswith(start) for line in lines.lines) for start in _WARNINGS]
    translation, unidentified, not_an_operation, kdum, unreadable = counts
    return (int(partial), not_an_operation, unidentified, kdum, translation, unreadable)


def _empty_structure(cell, rotations, twelfths):
    return (np.asarray(cell, dtype=np.float64).tobytes(), b"", b"", b"", b"", b"", [], b"",
            rotations.astype(np.int32).tobytes(), twelfths.astype(np.int32).tobytes(),
            (twelfths / 12.0).tobytes())


def _complete(lines, text, path):
    last = len(lines.lines) - 1
    operations = _integer(lines, last, lines.match(_END, last, "the \"$end\" line")["operations"],
                          "the operation count")
    coordinates = lines.index_of("$coordinates", last, "$coordinates")
    vectors = coordinates - 4
    lines.match(re.compile(r"\$cell vectors"), vectors, "the \"$cell vectors\" line")
    cell = [v for k in range(3) for v in _reals(
        lines, vectors + 1 + k, lines.match(_VECTOR, vectors + 1 + k, "a cell vector")["xyz"],
        20, "a cell vector")]
    keyword = vectors - 1
    partial = lines.lines[keyword] == "$title Warning fractional site occupation"
    keyword -= partial
    if lines.lines[keyword] not in ("$allbonds", "$allface") or lines.lines[keyword - 1] != "":
        lines.fail(keyword, "\"$allbonds\" or \"$allface\" after an empty line was due")
    count_line = keyword - 2
    count = _integer(lines, count_line, lines.match(_COUNT, count_line, "the atom count")["count"],
                     "the atom count")
    if coordinates + 1 + count != last:
        lines.fail(min(coordinates + 1 + count, last),
                   f"{count} \"$coordinates\" lines were due, the output has "
                   f"{last - coordinates - 1}")
    constructed = count_line - count - 1
    if constructed < 0 or lines.lines[constructed] != "all fractional coordinates constructed:":
        lines.fail(max(constructed, 0), f"{count} \"ck_c\" lines after \"all fractional "
                                        "coordinates constructed:\" were due")
    symbols, fractional, sites = [], [], []
    for n in range(count):
        index = constructed + 1 + n
        atom = lines.match(_ATOM, index, "a \"ck_c\" atom line")
        symbols.append(atom["symbol"])
        fractional += _reals(lines, index, atom["xyz"], 10, "a fractional coordinate")
        sites.append(_integer(lines, index, atom["site"], "a site number"))
    cartesian, nearest = [], []
    for n in range(count):
        index = coordinates + 1 + n
        atom = lines.match(_COORDINATES, index, "a \"$coordinates\" line")
        if atom["symbol"] != symbols[n]:
            lines.fail(index, f"atom {n + 1} is {symbols[n]!r} on its \"ck_c\" line")
        cartesian += _reals(lines, index, atom["xyz"], 20, "a Cartesian coordinate")
        nearest += _reals(lines, index, atom["nearest"], 7, "a nearest distance")
    occupancy_texts = _sites(lines, constructed)
    if any(not 1 <= s <= len(occupancy_texts) for s in sites):
        lines.fail(constructed + 1, f"a \"ck_c\" line names a site beyond the "
                                    f"{len(occupancy_texts)} sites")
    occupancies = _counted_occupancies(occupancy_texts)
    rotations, twelfths = _operations(lines, operations)
    structure = (
        np.asarray(cell, dtype=np.float64).tobytes(), "".join(symbols).encode("latin-1"),
        np.asarray(fractional, dtype=np.float64).tobytes(),
        np.asarray(cartesian, dtype=np.float64).tobytes(),
        np.asarray(nearest, dtype=np.float64).tobytes(),
        np.asarray(sites, dtype=np.int32).tobytes(), [b""] * count,
        np.asarray([occupancies[s - 1] for s in sites], dtype=np.float64).tobytes(),
        rotations.tobytes(), twelfths.tobytes(), (twelfths / 12.0).tobytes())
    outcome = (0, b"", _COMPLETE, 0, operations, len(occupancy_texts), count,
               _warnings(lines, partial), 0)
    return _result(path, text, outcome, structure)


def _stop_of(lines):
    """How an output that ends before "$end" ended, or None when it was cut short."""
    last = lines.lines[-1] if lines.lines else ""
    if last == "no _cell_length_a found":
        return _NO_STRUCTURE, _NO_CELL
    if last == "Error reading file: no ABC found":
        return _STOPPED, _NO_ABC
    if lines.lines[-3:] == ["Error: file ended while expecting", "_symmetry_equiv_pos_as_xyz  or",
                            "_space_group_symop_operation_xyz"]:
        return _STOPPED, _SYMMETRY_OP_XYZ
    operation = _OPERATION.fullmatch(last)
    if operation and _whole(operation["number"]) == _MAX_OPERATIONS + 1:
        return _STOPPED, _TOO_MANY_OPERATIONS
    atom = _ATOM.fullmatch(last)
    site = _SITE.fullmatch(last)
    if (atom and atom["number"].strip() in (str(_MAX_ATOMS), "******")) or (
            site and _whole(site["number"]) == _MAX_ATOMS):
        return _STOPPED, _TOO_MANY_ATOMS
    return None


def _operation_count(lines, stop):
    """The operations stored by a run that ended early: as many as its "ck_Op" lines, but for a
    last line that was taken for the first atom row."""
    if stop == _TOO_MANY_OPERATIONS:
        return _MAX_OPERATIONS + 1  # the line that overflows the list is stored beyond it
    numbers = [_whole(m["number"]) for m in map(_OPERATION.fullmatch, lines.lines) if m]
    numbers = [n for n in numbers if n is not None]
    if not numbers:
        return 0
    rejected = any(line.startswith("not an Op, guessing") for line in lines.lines)
    return max(numbers) - rejected


def _stopped(lines, text, path, ending, stop):
    constructed = len(lines.lines)
    if "all fractional coordinates constructed:" in lines.lines:
        constructed = lines.lines.index("all fractional coordinates constructed:")
    atoms = len(lines.lines) - 1 - constructed if stop == _TOO_MANY_ATOMS else 0
    sites = len(_sites(lines, constructed))
    operations = _operation_count(lines, stop)
    rotations, twelfths = _operations(lines, operations)
    # A run that stopped wrote no cell vectors, and one without a cell has none.
    cell = [0.0] * 9 if stop == _NO_CELL else [float("nan")] * 9
    stderr = f"STOP {_STOP_TEXTS[stop]}\n".encode() if stop in _STOP_TEXTS else b""
    outcome = (0, stderr, ending, stop, operations, sites, atoms, _warnings(lines, False), 0)
    return _result(path, text, outcome, _empty_structure(cell, rotations, twelfths))


# An output holds no full reading, so its drawing is the converted cell alone.
_NO_DRAWING = ([], b"", b"", b"", None)


def _result(path, text, outcome, structure):
    state = (2, path, text.encode("utf-8", "surrogateescape"), outcome, structure, None, None,
             None, _NO_DRAWING)
    return ConversionResult._from_state(state)


def read_output(output):
    """A converter's output (the text, or the path of a file such as a NAME.out the batch wrote)
    read back into a ConversionResult whose arrays are those of the conversion that wrote it, as
    precise as the output writes them. Labels are not in the output and are read back empty;
    stderr is what the ending implies.

    A complete output (last line "$end") gives the whole structure; one that stopped early or
    found no cell gives that ending, its operations and no atoms. An output that is damaged or
    cut short (a run that failed leaves such an output too) raises OutputError, which says at
    which line. A path that cannot be opened raises the matching OSError."""
    if isinstance(output, str) and "\n" in output:
        text, path = output, None
    elif isinstance(output, (str, bytes, os.PathLike)):
        path = os.fspath(output)
        with open(path, "rb") as file:
            text = file.read().decode("utf-8", "surrogateescape")
    else:
        raise TypeError("read_output(output=...) takes the output's text or a path, not "
                        + type(output).__name__)
    lines = _Lines(text, path)
    if not lines.lines:
        lines.fail(0, "the output is empty")
    if lines.lines[-1].startswith("$end"):
        return _complete(lines, text, path)
    stop = _stop_of(lines)
    if stop is None:
        lines.fail(len(lines.lines) - 1, "the output ends before its \"$end\" line (cut short, "
                                         "or the output of a run that failed)")
    return _stopped(lines, text, path, *stop)
