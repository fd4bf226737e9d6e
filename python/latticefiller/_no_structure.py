"""The error of asking a result without a structure for one."""


class NoStructureError(ValueError):
    """The result's run did not complete (it stopped, found no cell or failed), so it holds no
    structure. str(error) names the file and how its run ended; error.ending is the result's
    ending and error.path its path."""

    def __init__(self, result, wanted):
        self.ending = result.ending
        self.path = result.path
        super().__init__(f"{wanted} needs a complete conversion, but the conversion of "
                         f"{_name(result)} {_how_it_ended(result)}: it built no structure")


def _name(result):
    return "the given bytes" if result.path is None else repr(result.path)


def _how_it_ended(result):
    said = result.stderr.strip() or (result.output.splitlines() or [""])[-1].strip()
    words = {"stopped": "stopped", "no-structure": "found no cell", "failed": "failed"}
    how = words.get(result.ending, result.ending)
    return f"{how} ({said})" if said else how


def require_structure(result, wanted):
    """Raises NoStructureError unless the result's run completed."""
    if result.ending != "complete":
        raise NoStructureError(result, wanted)
