#!/usr/bin/python3
"""Speed of the Python module against the C++ library and against gemmi's Python reading.

1. `latticefiller.convert` of the typical file (bench/data/catio3.cif, 20 cell atoms) in a warm
   interpreter, against the same conversion in-process in C++ (`BM_TypicalFile` of
   latticefiller_bench, which keeps one run record from conversion to conversion, as the module
   does per thread). Target: within 2 times.
2. `latticefiller.convert_many` over the real files (tests/data/real) against a loop of gemmi's
   `read_small_structure` and `get_all_unit_cell_sites` over the same files, in the same run.
   Target: at least 3 times faster.
3. The first `convert_many` call of a fresh process against the later ones, at 1, 4 and 15 jobs,
   over the real files five times over (the module's threads and their memory are set up once,
   when it is imported, and kept from call to call). Each fresh process makes eight calls over
   the same list and gives the first call's time over the median of the seven after it; the
   figure is the median of those ratios over the processes, with their spread and the calls'
   own times. Target: the first within 10% of the later ones.
4. What the import costs for that: `import latticefiller` after numpy in a fresh process, median
   over the processes.

Usage (after building the module and the C++ benchmark):
    cmake -S . -B build && cmake --build build -j2 --target latticefiller_python
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLATTICEFILLER_BENCH=ON \
        -DLATTICEFILLER_TESTS=OFF
    cmake --build build-bench -j2 --target latticefiller_bench
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--rounds 7]
"""

import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

REPOSITORY = pathlib.Path(__file__).resolve().parents[1]
TYPICAL_FILE = REPOSITORY / "bench" / "data" / "catio3.cif"
REAL_FILES = sorted((REPOSITORY / "tests" / "data" / "real").glob("*.cif"))


def per_call(function, calls):
    """Wall and CPU time of one call, in microseconds, over `calls` calls."""
    wall, cpu = time.perf_counter(), time.process_time()
    for _ in range(calls):
        function()
    return ((time.perf_counter() - wall) / calls * 1e6, (time.process_time() - cpu) / calls * 1e6)


def wall_and_cpu(function):
    """Wall and CPU time (all threads) of one call, in seconds."""
    wall, cpu = time.perf_counter(), time.process_time()
    function()
    return time.perf_counter() - wall, time.process_time() - cpu


def cpp_typical_file(binary):
    """BM_TypicalFile's real and CPU time per conversion, microseconds."""
    run = subprocess.run(
        [binary, "--benchmark_filter=BM_TypicalFile$", "--benchmark_format=json",
         "--benchmark_min_time=0.5"],
        capture_output=True, text=True, check=True)
    found = json.loads(run.stdout)["benchmarks"][0]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[found["time_unit"]]
    return found["real_time"] * scale, found["cpu_time"] * scale


def gemmi_loop(gemmi, paths):
    sites = 0
    for path in paths:
        try:
            structure = gemmi.read_small_structure(str(path))
        except Exception:  # noqa: BLE001 - a file gemmi cannot read still cost its time
            continue
        sites += len(structure.get_all_unit_cell_sites())
    return sites


def many_loop(latticefiller, paths, jobs):
    atoms = 0
    for result in latticefiller.convert_many(paths, jobs=jobs):
        atoms += len(result.symbols)
    return atoms


LATER_CALLS = 7

FIRST_AND_LATER = f"""
import statistics, sys, time, latticefiller
paths = sys.argv[2:] * 5
jobs = int(sys.argv[1])
def once():
    start = time.perf_counter()
    for result in latticefiller.convert_many(paths, jobs=jobs):
        pass
    return time.perf_counter() - start
first = once()
later = statistics.median(once() for _ in range({LATER_CALLS}))
print(first, later)
"""

IMPORT_TIME = """
import time, numpy
start = time.perf_counter()
import latticefiller
print(time.perf_counter() - start)
"""


def first_against_later(jobs, processes):
    """Per fresh process, the first call's time and the median of the later ones', seconds."""
    calls = []
    for _ in range(processes):
        run = subprocess.run([sys.executable, "-c", FIRST_AND_LATER, str(jobs),
                              *map(str, REAL_FILES)], capture_output=True, text=True, check=True)
        first, later = map(float, run.stdout.split())
        calls.append((first, later))
    return calls


def import_time(processes):
    """The median, over fresh processes, of `import latticefiller` after numpy, seconds."""
    times = []
    for _ in range(processes):
        run = subprocess.run([sys.executable, "-c", IMPORT_TIME], capture_output=True, text=True,
                             check=True)
        times.append(float(run.stdout))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--calls", type=int, default=5000, help="conversions a round")
    parser.add_argument("--cpp-bench", default=str(REPOSITORY / "build-bench" / "bench" /
                                                   "latticefiller_bench"))
    arguments = parser.parse_args()

    import gemmi
    import latticefiller

    assert REAL_FILES, "no real files in tests/data/real"
    jobs = len(os.sched_getaffinity(0))

    # 1. The typical file, warm.
    assert latticefiller.convert(TYPICAL_FILE).ending == "complete"
    per_call(lambda: latticefiller.convert(TYPICAL_FILE), 500)  # warm-up
    python_times, cpp_times = [], []
    have_cpp = os.access(arguments.cpp_bench, os.X_OK)
    for _ in range(arguments.rounds):
        python_times.append(per_call(lambda: latticefiller.convert(TYPICAL_FILE), arguments.calls))
        if have_cpp:
            cpp_times.append(cpp_typical_file(arguments.cpp_bench))
    python_wall = statistics.median(t[0] for t in python_times)
    python_cpu = statistics.median(t[1] for t in python_times)
    print(f"typical file, warm: latticefiller.convert  {python_wall:7.1f} us wall "
          f"{python_cpu:7.1f} us CPU (median of {arguments.rounds} rounds)")
    if have_cpp:
        cpp_wall = statistics.median(t[0] for t in cpp_times)
        cpp_cpu = statistics.median(t[1] for t in cpp_times)
        print(f"typical file, warm: C++ BM_TypicalFile     {cpp_wall:7.1f} us wall "
              f"{cpp_cpu:7.1f} us CPU")
        print(f"  Python / C++: {python_wall / cpp_wall:.2f} (wall), {python_cpu / cpp_cpu:.2f} "
              "(CPU); target at most 2")
    else:
        print(f"  no C++ benchmark at {arguments.cpp_bench}: build latticefiller_bench "
              "(see --help) for the comparison")

    # 2. The real files, on all CPUs this process may use, against gemmi's loop.
    many_times, gemmi_times = [], []
    many_loop(latticefiller, REAL_FILES, jobs)
    gemmi_loop(gemmi, REAL_FILES)
    for _ in range(arguments.rounds):
        many_times.append(wall_and_cpu(lambda: many_loop(latticefiller, REAL_FILES, jobs)))
        gemmi_times.append(wall_and_cpu(lambda: gemmi_loop(gemmi, REAL_FILES)))
    many = statistics.median(t[0] for t in many_times)
    full = statistics.median(t[0] for t in gemmi_times)
    many_cpu = statistics.median(t[1] for t in many_times)
    full_cpu = statistics.median(t[1] for t in gemmi_times)
    count = len(REAL_FILES)
    print(f"{count} real files: convert_many (jobs={jobs}) {many * 1e3:7.2f} ms "
          f"({count / many:7.0f} files/s)")
    print(f"{count} real files: gemmi read_small_structure + get_all_unit_cell_sites "
          f"{full * 1e3:7.2f} ms ({count / full:7.0f} files/s)")
    print(f"  gemmi / convert_many: {full / many:.2f} (wall); target at least 3")
    print(f"  CPU time of all threads: convert_many {many_cpu * 1e3:.2f} ms, gemmi "
          f"{full_cpu * 1e3:.2f} ms (gemmi / convert_many {full_cpu / many_cpu:.2f})")

    # 3. The first call of a fresh process against the later ones.
    for jobs in (1, 4, 15):
        calls = first_against_later(jobs, arguments.rounds)
        ratios = sorted(first / later for first, later in calls)
        first = statistics.median(first for first, _ in calls)
        later = statistics.median(later for _, later in calls)
        print(f"first convert_many call / later ones, jobs={jobs:2}: "
              f"{statistics.median(ratios):.3f} (median of {arguments.rounds} fresh processes, "
              f"{ratios[0]:.2f} to {ratios[-1]:.2f}); target at most 1.10")
        print(f"  first call {first * 1e3:.2f} ms, a later one {later * 1e3:.2f} ms (medians)")

    # 4. The import that sets the threads up.
    print(f"import latticefiller after numpy: {import_time(arguments.rounds) * 1e3:.1f} ms "
          f"(median of {arguments.rounds} fresh processes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
