#!/usr/bin/python3
"""The report page at scale: its size and how long it takes to open in headless Chromium for a
collection of FILES files (the real files of the repository copied into folders until there
are that many), and how long a drawing of a 10000-atom cell takes to make and to turn.

  bench/report_load.py [BUILD_DIR] [FILES]

BUILD_DIR (default: build) holds latticefiller-batch, built with the check; FILES defaults to
10000. The collection is converted with --check (the report then carries the full reading and
the marks of every file that differs). Each load is timed ROUNDS times (default 5) in a fresh
tab of one browser; the figures given are the median and the worst:

- "script": from the start of navigation to the moment the page's script has built its table
  (window.lfReport.ready, the page's own clock);
- "load": from the start of navigation to the end of the load event;
- "wall": from asking the driver to open the page to its answer, the script's work included.

The 10000-atom cell is bench/make_inputs.py's p1_10000.cif: the time of a redraw by the view
buttons (the script's part, and to the frame after it) and of a turn by the arrow key (the
event to the frame after the redraw). Needs Debian's chromium, chromium-driver and python3-selenium.
"""
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

REPOSITORY = pathlib.Path(__file__).resolve().parents[1]


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1300,1000",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="latticefiller-bench-chromium-")):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def collection(folder, files):
    real = sorted((REPOSITORY / "tests" / "data" / "real").glob("*.cif"))
    assert real, "no real files in tests/data/real"
    made = 0
    copy = 0
    while made < files:
        target = folder / f"copy{copy:03d}"
        target.mkdir()
        for path in real[: files - made]:
            shutil.copyfile(path, target / path.name)
            made += 1
        copy += 1


def report(batch, inputs, out):
    page = out / "report.html"
    start = time.perf_counter()
    run = subprocess.run([str(batch), "-q", "--check", "--out", str(out), "--report", str(page),
                          str(inputs)], capture_output=True)
    seconds = time.perf_counter() - start
    assert run.returncode in (0, 1), run.stderr.decode()
    return page, seconds


def load_times(driver, page, rounds):
    figures = []
    for _ in range(rounds):
        driver.get("about:blank")
        start = time.perf_counter()
        driver.get(page.as_uri())
        wall = time.perf_counter() - start
        script = driver.execute_script("return window.lfReport.ready") / 1000
        timing = driver.execute_script(
            "const t = performance.getEntriesByType('navigation')[0]; return t.loadEventEnd")
        figures.append((script, timing / 1000, wall))
    rows = driver.execute_script("return window.lfReport.rows")
    return figures, rows


def summary(name, values):
    return f"{name} median {statistics.median(values):.3f} s, worst {max(values):.3f} s"


# Opens the one row and waits for its drawing; then times redraws by the view buttons (the
# script's part alone, and to the frame after it) and turns by the arrow key (the event to the
# frame after the redraw).
OPEN_AND_TURN = """
const done = arguments[arguments.length - 1];
const button = document.querySelector('button.lf-open');
if (button.getAttribute('aria-expanded') !== 'true') button.click();
const slot = document.getElementById(button.getAttribute('aria-controls'));
slot.scrollIntoView();
const afterFrame = (then) => requestAnimationFrame(() => requestAnimationFrame(then));
const wait = () => {
  const svg = slot.querySelector('svg.lf-cell');
  if (!svg) return requestAnimationFrame(wait);
  const views = slot.querySelectorAll('.lf-tools button');
  const redraws = [], turns = [];
  const redraw = (left) => {
    const t0 = performance.now();
    views[left % views.length].click();
    const script = performance.now() - t0;
    afterFrame(() => {
      redraws.push([script, performance.now() - t0]);
      if (left > 1) redraw(left - 1); else turn(5);
    });
  };
  const turn = (left) => {
    const t0 = performance.now();
    svg.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}));
    afterFrame(() => {
      turns.push(performance.now() - t0);
      if (left > 1) turn(left - 1); else done({redraws: redraws, turns: turns,
        spheres: svg.querySelectorAll('.lf-atoms circle').length});
    });
  };
  afterFrame(() => redraw(8));
};
wait();
"""


def large_cell(driver, check, folder):
    subprocess.run([sys.executable, str(REPOSITORY / "bench" / "make_inputs.py"), str(folder)],
                   check=True, capture_output=True)
    page = folder / "large.html"
    subprocess.run([str(check), "--report", str(page), str(folder / "p1_10000.cif")],
                   capture_output=True)
    driver.get(page.as_uri())
    driver.set_script_timeout(120)
    return driver.execute_async_script(OPEN_AND_TURN), page.stat().st_size


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else REPOSITORY / "build").resolve()
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rounds = int(os.environ.get("ROUNDS", "5"))
    ram = pathlib.Path("/dev/shm") if os.access("/dev/shm", os.W_OK) else None
    work = pathlib.Path(tempfile.mkdtemp(prefix="latticefiller-report-bench-", dir=ram))
    try:
        inputs, out = work / "cifs", work / "out"
        inputs.mkdir()
        collection(inputs, files)
        page, seconds = report(build / "latticefiller-batch", inputs, out)
        size = page.stat().st_size
        print(f"{files} files: batch --check --report {seconds:.1f} s; page {size / 1e6:.1f} MB")
        driver = browser()
        try:
            figures, rows = load_times(driver, page, rounds)
            assert rows == files, f"the page has {rows} rows for {files} files"
            for i, name in enumerate(("script", "load", "wall")):
                print(summary(name, [f[i] for f in figures]))
            large, large_size = large_cell(driver, build / "latticefiller-check", work)
            script = [r[0] / 1000 for r in large["redraws"]]
            frame = [r[1] / 1000 for r in large["redraws"]]
            turns = [t / 1000 for t in large["turns"]]
            print(f"10000-atom cell: page {large_size / 1e6:.1f} MB, {large['spheres']} spheres")
            print(summary("  redraw, script", script))
            print(summary("  redraw, to the next frame", frame))
            print(summary("  turn by the arrow key, to the next frame", turns))
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"(uptime: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f})")


if __name__ == "__main__":
    main()
