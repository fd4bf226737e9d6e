"""Each file is read once: convert(..., fix=True), check() and convert_many(..., fix=True)
convert, check and fix the bytes of one opening of the file. inotify (through ctypes) sees every
opening of a file, whoever makes it."""

import ctypes
import os
import struct

import latticefiller
from conftest import REPOSITORY

CASES = REPOSITORY / "tests" / "normalize" / "cases"
IN_OPEN = 0x20
IN_NONBLOCK = os.O_NONBLOCK
EVENT = struct.Struct("iIII")  # watch, mask, cookie, length of the name that follows

libc = ctypes.CDLL(None, use_errno=True)


class OpenWatch:
    """Counts the openings of the watched files while it is open."""

    def __init__(self, paths):
        self.fd = libc.inotify_init1(IN_NONBLOCK)
        assert self.fd >= 0, os.strerror(ctypes.get_errno())
        self.names = {}
        for path in paths:
            watch = libc.inotify_add_watch(self.fd, os.fsencode(path), IN_OPEN)
            assert watch >= 0, os.strerror(ctypes.get_errno())
            self.names[watch] = path.name

    def openings(self):
        count = {name: 0 for name in self.names.values()}
        while True:
            try:
                events = os.read(self.fd, 1 << 14)
            except BlockingIOError:
                return count
            at = 0
            while at < len(events):
                watch, mask, _, length = EVENT.unpack_from(events, at)
                if mask & IN_OPEN:
                    count[self.names[watch]] += 1
                at += EVENT.size + length

    def close(self):
        os.close(self.fd)


def inputs(tmp_path):
    """A file that converts right and one that is fixed, copied where nothing else opens them."""
    paths = []
    for name in ("label_symbols.cif", "several_blocks.cif"):
        paths.append(tmp_path / name)
        paths[-1].write_bytes((CASES / name).read_bytes())
    return paths


def test_convert_with_the_fix_opens_the_file_once(tmp_path):
    paths = inputs(tmp_path)
    watch = OpenWatch(paths)
    try:
        fixes = [latticefiller.convert(path, fix=True).fix for path in paths]
        assert watch.openings() == {path.name: 1 for path in paths}
    finally:
        watch.close()
    assert fixes[0] == "fixed (element)" and fixes[1].startswith("as-is; remains: blocks: ")


def test_check_opens_the_file_once(tmp_path):
    paths = inputs(tmp_path)
    watch = OpenWatch(paths)
    try:
        categories = [[d.category for d in latticefiller.check(path)] for path in paths]
        assert watch.openings() == {path.name: 1 for path in paths}
    finally:
        watch.close()
    assert set(categories[0]) == {"element"}


def test_convert_many_with_the_fix_opens_each_file_once(tmp_path):
    paths = inputs(tmp_path)
    watch = OpenWatch(paths)
    try:
        fixes = [r.fix for r in latticefiller.convert_many(paths, jobs=2, fix=True)]
        assert watch.openings() == {path.name: 1 for path in paths}
    finally:
        watch.close()
    assert fixes[0] == "fixed (element)" and fixes[1].startswith("as-is; remains: blocks: ")
