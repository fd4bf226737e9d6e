#!/usr/bin/python3
"""Records the output digests the corpus test holds every real file to.

    tests/corpus/record_digests.py CONVERTER > tests/corpus/expected_digests.txt

runs CONVERTER (a built `latticefiller`) on every real file of tests/data/real, plain and with
"-c", and writes one line per run: the file name, the mode ("plain" or "trace"), the exit
status, and the size and 64-bit FNV-1a digest of standard output and of standard error. The
corpus test computes the same digest over the library's own output and fails on any difference.

The recorded digests are a regression pin, not a worked-out expectation: they say what a
reviewed build printed, so that a change to any output byte of a real file is noticed. Record
them again only from a build whose output has been reviewed.
"""
import pathlib
import subprocess
import sys

FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def fnv1a64(data: bytes) -> int:
    h = FNV_OFFSET
    for byte in data:
        h = ((h ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return h


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    converter = sys.argv[1]
    real = pathlib.Path(__file__).resolve().parent.parent / "data" / "real"
    names = sorted(p.name for p in real.glob("*.cif"))
    if not names:
        print(f"no real files in {real}", file=sys.stderr)
        return 1
    print("# file mode exit stdout_bytes stdout_fnv1a64 stderr_bytes stderr_fnv1a64")
    print("# Recorded with tests/corpus/record_digests.py: a regression pin, see there.")
    for name in names:
        for mode, extra in (("plain", []), ("trace", ["-c"])):
            run = subprocess.run([converter, str(real / name), *extra], capture_output=True,
                                 check=False)
            print(f"{name} {mode} {run.returncode} {len(run.stdout)} {fnv1a64(run.stdout):016x} "
                  f"{len(run.stderr)} {fnv1a64(run.stderr):016x}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
