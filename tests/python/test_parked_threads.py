"""convert_many's threads: set up when the module is imported and kept for every later call, a
child after fork starting its own, several Python threads calling at once, and the interpreter
ending at once with the threads parked or busy."""

import os
import subprocess
import sys
import threading

import latticefiller
from conftest import ALL_INPUTS, REAL_FILES, TYPICAL_FILE

USABLE = len(os.sched_getaffinity(0))


def threads_of_this_process():
    return len(os.listdir("/proc/self/task"))


def outputs(results):
    return [result.output for result in results]


def test_the_threads_set_up_at_import_serve_every_call():
    # The interpreter's own thread and one parked thread per other usable processor.
    before = threads_of_this_process()
    assert before >= USABLE
    expected = [latticefiller.convert(path).output for path in REAL_FILES]
    for _ in range(3):
        assert outputs(latticefiller.convert_many(REAL_FILES, jobs=USABLE)) == expected
        assert threads_of_this_process() == before


def test_a_child_after_fork_converts_on_threads_of_its_own():
    expected = [latticefiller.convert(path).output for path in REAL_FILES]
    child = os.fork()
    if child == 0:
        # Only the thread that forked is in the child: it must not hand files to the parent's.
        try:
            alone = threads_of_this_process() == 1
            same = outputs(latticefiller.convert_many(REAL_FILES, jobs=4)) == expected
            started = threads_of_this_process() == 4
            again = outputs(latticefiller.convert_many(REAL_FILES, jobs=4)) == expected
            kept = threads_of_this_process() == 4
            os._exit(0 if alone and same and started and again and kept else 1)
        finally:
            os._exit(2)
    _, status = os.waitpid(child, 0)
    assert os.waitstatus_to_exitcode(status) == 0


def test_several_python_threads_at_once():
    paths = ALL_INPUTS[:80]
    expected = [latticefiller.convert(path).output for path in paths]
    found = {}

    def convert_on(name, jobs):
        found[name] = outputs(latticefiller.convert_many(paths, jobs=jobs))

    callers = [threading.Thread(target=convert_on, args=(n, jobs))
               for n, jobs in enumerate([1, 3, USABLE, USABLE + 2, 4, 2])]
    for caller in callers:
        caller.start()
    for caller in callers:
        caller.join()
    assert found == {n: expected for n in range(len(callers))}


def ends_at_once(program):
    run = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                         timeout=120)
    assert (run.returncode, run.stderr) == (0, "")
    return run.stdout


def test_the_interpreter_ends_with_the_threads_parked():
    assert ends_at_once("import latticefiller; print('imported')") == "imported\n"


def test_the_interpreter_ends_with_the_threads_busy():
    # Left unfinished at the end: the threads are working ahead of the reader, or waiting for it.
    program = (f"import latticefiller\n"
               f"results = latticefiller.convert_many([{str(TYPICAL_FILE)!r}] * 5000, jobs=8)\n"
               f"print(next(results).ending)\n")
    assert ends_at_once(program) == "complete\n"


def threads_after_import(tmp_path, program, environment=None):
    """The number of threads of a Python process that ran `program` (it prints the count)."""
    script = tmp_path / "count_threads.py"
    script.write_text(program)
    run = subprocess.run([sys.executable, str(script)], capture_output=True, text=True,
                         timeout=120, env={**os.environ, **(environment or {})})
    assert run.returncode == 0, run.stderr
    return [int(word) for word in run.stdout.split()]


COUNT_AND_CONVERT = f"""
import os
import latticefiller

def count_and_convert():
    alone = len(os.listdir("/proc/self/task"))
    [result] = latticefiller.convert_many([{str(TYPICAL_FILE)!r}], jobs=2)
    return alone, int(result.ending == "complete")
"""


def test_the_user_can_keep_the_import_from_setting_up_threads(tmp_path):
    program = COUNT_AND_CONVERT + "print(*count_and_convert())\n"
    assert threads_after_import(tmp_path, program, {"LATTICEFILLER_THREADS_AHEAD": "0"}) == [1, 1]
    if USABLE > 1:
        assert threads_after_import(tmp_path, program)[0] == USABLE


def test_a_worker_of_multiprocessing_sets_up_no_threads_at_import(tmp_path):
    # Each worker of a pool imports the module again; N workers holding N sets of threads would
    # be mostly idle threads and their memory.
    program = COUNT_AND_CONVERT + (
        "if __name__ == '__main__':\n"
        "    import multiprocessing\n"
        "    with multiprocessing.get_context('spawn').Pool(1) as pool:\n"
        "        print(*pool.apply(count_and_convert))\n")
    assert threads_after_import(tmp_path, program) == [1, 1]
