"""Python's signals reach reads that wait or never end: Ctrl-C stops convert() on /dev/zero and
on a FIFO that has no writer, and a handler that does not raise lets the read go on (PEP 475).
Each case runs in a child interpreter, bounded by a timeout, so that a read that cannot be
stopped fails the test instead of holding it."""
import os
import signal
import subprocess
import sys
import time

import pytest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NACL = os.path.join(REPO, "examples", "nacl.cif")
TIMEOUT = 30  # seconds; each case takes well under one


def start(script, *arguments):
    """The child, started; it prints "ready" when it is about to read."""
    child = subprocess.Popen([sys.executable, "-c", script, *arguments], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=os.environ.copy())
    assert child.stdout.readline().strip() == "ready"
    return child


def finish(child):
    try:
        out, err = child.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        pytest.fail("the read could not be stopped")
    return out, err


INTERRUPTED = """
import sys, latticefiller
print("ready", flush=True)
try:
    {call}
except KeyboardInterrupt:
    print("interrupted")
"""


@pytest.mark.parametrize("call", [
    "latticefiller.convert('/dev/zero')",
    "latticefiller.check('/dev/zero')",
    "list(latticefiller.convert_many(['/dev/zero'], jobs=1))",
    "list(latticefiller.convert_many(['/dev/zero'], jobs=2))",
    # The pool's thread takes the endless file before the caller asks; the caller converts the
    # second file, then waits for the first, and its Ctrl-C must end the thread's read as well.
    f"import time; many = latticefiller.convert_many(['/dev/zero', {NACL!r}], jobs=2); "
    "time.sleep(0.2); list(many)",
], ids=["convert", "check", "convert_many on its own thread", "convert_many waiting",
        "convert_many waiting for its thread"])
def test_ctrl_c_stops_an_endless_read(call):
    child = start(INTERRUPTED.format(call=call))
    time.sleep(0.3)
    child.send_signal(signal.SIGINT)
    out, err = finish(child)
    assert out.strip() == "interrupted", err


def test_ctrl_c_stops_the_wait_for_a_writer(tmp_path):
    fifo = tmp_path / "in.cif"
    os.mkfifo(fifo)
    child = start(INTERRUPTED.format(call=f"latticefiller.convert({str(fifo)!r})"))
    time.sleep(0.3)
    child.send_signal(signal.SIGINT)
    out, err = finish(child)
    assert out.strip() == "interrupted", err


RETRIED = """
import signal, sys, latticefiller
handled = []
signal.signal(signal.SIGUSR1, lambda number, frame: handled.append(number))
print("ready", flush=True)
result = latticefiller.convert(sys.argv[1])
print(len(handled), result.ending)
"""


def test_a_handler_that_does_not_raise_lets_the_read_go_on(tmp_path):
    fifo = tmp_path / "in.cif"
    os.mkfifo(fifo)
    child = start(RETRIED, str(fifo))
    time.sleep(0.3)
    child.send_signal(signal.SIGUSR1)  # while the child waits for a writer
    time.sleep(0.3)
    with open(fifo, "w") as writer:
        with open(NACL) as source:
            writer.write(source.read())
    out, err = finish(child)
    assert out.split() == ["1", "complete"], err
