"""The report page in a real browser (Debian's Chromium through chromedriver): a report of the
repository's real files and one of the drawing fixtures, written by latticefiller-check, opened
from disk. What each file should show is worked out apart from the page: its outcome and atoms
from the converter's own output, its categories from the check's lines, and the marks of the
fixtures by hand (see the comment of each)."""

import io
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest
from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
REAL_FILES = REPOSITORY / "tests" / "data" / "real"
FIXTURES = pathlib.Path(__file__).resolve().parent / "data"
REAL_CIFS = sorted(REAL_FILES.glob("*.cif"))
CHECK_EXPECTED = REPOSITORY / "tests" / "check" / "real_files.expected"
# Missing data is a failure, never a reason to skip.
assert REAL_CIFS, "no real files in tests/data/real"


def reported_names():
    """Each real file and each structure of a file of several (FILE#BLOCK), as
    tests/check/real_files.expected records them: the rows the page holds."""
    structures = {}
    for line in CHECK_EXPECTED.read_text().splitlines():
        name = line.split("\t")[0]
        if line and not line.startswith("#") and "#" in name:
            structures.setdefault(name.split("#")[0], []).append(name)
    return [n for p in REAL_CIFS for n in [p.name] + structures.get(p.name, [])]


REPORTED = reported_names()
assert sorted(FIXTURES.glob("*.cif")), "no drawing fixtures in tests/picture/data"


def program(name):
    path = os.environ.get(name)
    assert path and os.access(path, os.X_OK), f"{name} does not name a built program"
    return path


def converter_run(path):
    """The outcome and atom count of a file as the converter's own output tells them."""
    run = subprocess.run([program("LATTICEFILLER_BINARY"), str(path)], capture_output=True)
    lines = run.stdout.decode("latin-1").splitlines()
    if run.returncode == 2:
        return "failed", None
    if run.stderr.startswith(b"STOP"):
        return "stopped", None
    if lines and lines[-1].startswith("no _cell_length_a found"):
        return "no-structure", None
    start = lines.index("$coordinates")
    return "complete", sum(1 for line in lines[start + 1 :] if not line.startswith("$end"))


@pytest.fixture(scope="session")
def pages():
    folder = tempfile.mkdtemp(prefix="latticefiller-report-")
    reports = {}
    for name, source in (("real", REAL_FILES), ("fixtures", FIXTURES)):
        page = os.path.join(folder, name + ".html")
        run = subprocess.run(
            [program("LATTICEFILLER_CHECK_BINARY"), "--report", page, str(source)],
            capture_output=True,
        )
        assert run.returncode in (0, 1, 2), run.stderr
        assert os.path.getsize(page) > 0
        reports[name] = (page, run.stdout.decode("utf-8", "replace"))
    yield reports
    shutil.rmtree(folder)


@pytest.fixture(scope="session")
def browser():
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    assert chromium and driver_path, "chromium and chromedriver must be on PATH"
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    profile = tempfile.mkdtemp(prefix="latticefiller-chromium-")
    for flag in (
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--window-size=1300,1000",
        "--user-data-dir=" + profile,
    ):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


def open_page(browser, path):
    browser.get(pathlib.Path(path).as_uri())
    WebDriverWait(browser, 30).until(lambda d: d.execute_script("return !!window.lfReport"))


def visible_paths(browser):
    return browser.execute_script(
        "return [...document.querySelectorAll('#lf-body tr.lf-file')]"
        ".filter(r => !r.hidden).map(r => r.cells[0].textContent.trim())"
    )


def row_of(browser, name):
    for row in browser.find_elements(By.CSS_SELECTOR, "#lf-body tr.lf-file"):
        if row.find_element(By.CSS_SELECTOR, "td").text.strip().endswith("/" + name):
            return row
    raise AssertionError(f"no row for {name}")


def drawing_of(browser, name, open_it=True):
    """The drawing of a file's row, opened if asked and scrolled into view until it is made. The
    page may make the row's parts anew while they are looked at (a drawing comes into view), so
    an element gone meanwhile is looked for again."""
    for _ in range(4):
        try:
            return made_drawing(browser, name, open_it)
        except StaleElementReferenceException:
            pass
    return made_drawing(browser, name, open_it)


def made_drawing(browser, name, open_it):
    row = row_of(browser, name)
    button = row.find_element(By.CSS_SELECTOR, "button.lf-open")
    if open_it and button.get_attribute("aria-expanded") != "true":
        button.click()
    detail = browser.find_element(By.ID, button.get_attribute("aria-controls"))
    browser.execute_script("arguments[0].scrollIntoView()", detail)
    WebDriverWait(browser, 10).until(
        lambda d: detail.find_elements(By.CSS_SELECTOR, "svg.lf-cell")
    )
    return detail.find_element(By.CSS_SELECTOR, "svg.lf-cell")


def count(svg, selector):
    return len(svg.find_elements(By.CSS_SELECTOR, selector))


def test_the_page_loads_without_errors_and_fetches_nothing(browser, pages):
    browser.get_log("browser")  # what earlier pages left
    open_page(browser, pages["real"][0])
    drawing_of(browser, "pymatgen__FePO4a.cif")
    assert browser.get_log("browser") == []
    # Every resource the page loaded besides itself: none.
    assert browser.execute_script("return performance.getEntriesByType('resource').length") == 0
    policy = browser.execute_script(
        "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content"
    )
    assert policy.startswith("default-src 'none'")


def test_the_table_has_one_row_per_file(browser, pages):
    open_page(browser, pages["real"][0])
    paths = visible_paths(browser)
    # One row per file, and one per structure of a file of several.
    assert sorted(pathlib.Path(p).name for p in paths) == sorted(REPORTED)


def atoms_column(browser):
    return browser.execute_script(
        "return [...document.querySelectorAll('#lf-body tr.lf-file')]"
        ".filter(r => !r.hidden).map(r => r.cells[2].textContent)"
    )


def test_sorting_orders_the_rows_by_the_column_both_ways(browser, pages):
    open_page(browser, pages["real"][0])
    header = browser.find_element(By.CSS_SELECTOR, "#lf-head th:nth-child(3)")
    header.find_element(By.TAG_NAME, "button").click()
    assert header.get_attribute("aria-sort") == "ascending"
    shown = atoms_column(browser)
    numbers = [int(v) for v in shown if v != ""]
    assert numbers == sorted(numbers) and numbers[0] < numbers[-1]
    assert all(v == "" for v in shown[len(numbers) :])  # files with no atoms come last
    # The keyboard: the header's button takes Enter.
    header.find_element(By.TAG_NAME, "button").send_keys(Keys.ENTER)
    assert header.get_attribute("aria-sort") == "descending"
    numbers = [int(v) for v in atoms_column(browser) if v != ""]
    assert numbers == sorted(numbers, reverse=True)
    file_header = browser.find_element(By.CSS_SELECTOR, "#lf-head th:nth-child(1)")
    file_header.find_element(By.TAG_NAME, "button").click()
    assert header.get_attribute("aria-sort") == "none"
    names = [pathlib.Path(p).name for p in visible_paths(browser)]
    assert names == sorted(REPORTED)


def test_filters_keep_the_rows_of_an_outcome_and_a_category(browser, pages):
    open_page(browser, pages["real"][0])
    stopped = sorted(p.name for p in REAL_CIFS if converter_run(p)[0] == "stopped")
    assert stopped
    Select(browser.find_element(By.ID, "lf-outcome")).select_by_value("stopped")
    assert sorted(pathlib.Path(p).name for p in visible_paths(browser)) == stopped
    assert browser.find_element(By.ID, "lf-shown").text.startswith(f"{len(stopped)} of ")
    Select(browser.find_element(By.ID, "lf-outcome")).select_by_value("")
    lines = pages["real"][1].splitlines()
    element = sorted({pathlib.Path(l.split(": ")[0]).name for l in lines if ": element: " in l})
    assert element
    Select(browser.find_element(By.ID, "lf-category")).select_by_value("element")
    assert sorted(pathlib.Path(p).name for p in visible_paths(browser)) == element
    Select(browser.find_element(By.ID, "lf-category")).select_by_value("")
    assert len(visible_paths(browser)) == len(REPORTED)


def test_a_known_file_draws_one_sphere_per_converted_atom(browser, pages):
    open_page(browser, pages["real"][0])
    outcome, atoms = converter_run(REAL_FILES / "cif2hkl__Al.cif")
    assert outcome == "complete" and atoms > 1
    svg = drawing_of(browser, "cif2hkl__Al.cif")
    assert count(svg, ".lf-atoms circle") == atoms
    assert count(svg, ".lf-edges line") == 12
    assert svg.get_attribute("role") == "img"
    assert f"{atoms} converted atoms" in svg.get_attribute("aria-label")


# The fixtures, worked out by hand (each a cubic cell with its operations):
# element_from_label: Na1 at 0,0,0 and O-1 at 1/4,1/4,1/4 under x,y,z and -x,-y,-z: Na once, the
#   label's element O- at 1/4 and 3/4; the type symbol says O: two atoms of another element.
# row_not_read: Cl1's x "0.250(5)" opens its bracket in column 10, so the table ends after Na1;
#   the full reading has Cl at 1/4 and 3/4: one sphere, two atoms missing.
# mixed_site: Co1 and Al1 share 1/2,1/2,1/2 (occupancies 0.5) beside O1: three spheres, the
#   two of the shared site in excess (0 bohr apart).
FIXTURE_MARKS = {
    "element_from_label.cif": (3, 0, 0, 2),
    "row_not_read.cif": (1, 2, 0, 0),
    "mixed_site.cif": (3, 0, 2, 0),
}


@pytest.mark.parametrize("name", sorted(FIXTURE_MARKS))
def test_files_that_differ_are_open_with_their_marks(browser, pages, name):
    open_page(browser, pages["fixtures"][0])
    spheres, missing, excess, other = FIXTURE_MARKS[name]
    svg = drawing_of(browser, name, open_it=False)  # open at load: the check differs
    assert count(svg, ".lf-atoms circle") == spheres
    assert count(svg, ".lf-marks .lf-mark-missing") == missing
    assert count(svg, ".lf-marks .lf-mark-excess") == excess
    assert count(svg, ".lf-marks .lf-mark-element") == other
    label = svg.get_attribute("aria-label")
    assert f"{missing} missing in the conversion, {excess} in excess, {other} of another" in label


def hovered_last_sphere(browser, name):
    """The drawing of a file open at load, and its tooltip once the pointer rests on its last
    sphere. The spheres are drawn anew whenever the drawing is (coming into view, a turn), so
    one found just before a redraw is gone: it is then looked for again."""

    def hover():
        svg = drawing_of(browser, name, open_it=False)
        sphere = svg.find_elements(By.CSS_SELECTOR, ".lf-atoms circle")[-1]
        webdriver.ActionChains(browser).move_to_element(sphere).perform()
        return svg, svg.find_element(By.XPATH, "following-sibling::div[@role='tooltip']")

    for _ in range(4):
        try:
            return hover()
        except StaleElementReferenceException:
            pass
    return hover()


def test_an_atom_is_named_on_hover_and_the_cell_turns(browser, pages):
    open_page(browser, pages["fixtures"][0])
    svg, tip = hovered_last_sphere(browser, "element_from_label.cif")
    assert not tip.get_attribute("hidden")
    assert ", site " in tip.text and "fractional" in tip.text and "bohr" in tip.text
    # The spheres are drawn anew on each turn: their places are read in one go.
    places = lambda: browser.execute_script(
        "return [...arguments[0].querySelectorAll('.lf-atoms circle')].map(c => c.getAttribute('cx'))",
        svg,
    )
    before = places()
    svg.send_keys(Keys.ARROW_RIGHT)
    WebDriverWait(browser, 5).until(lambda d: places() != before)
    svg.send_keys("]")
    assert "Na, site 1" in tip.text or "O-, site 2" in tip.text


def test_a_drawing_is_not_blank(browser, pages):
    open_page(browser, pages["real"][0])
    svg = drawing_of(browser, "pymatgen__FePO4a.cif")
    image = Image.open(io.BytesIO(svg.screenshot_as_png)).convert("RGB")
    colours = image.getcolors(maxcolors=1 << 20)
    assert colours is not None
    white = sum(n for n, c in colours if c == (255, 255, 255))
    assert white < image.width * image.height * 0.95
    distinct = {c for n, c in colours if n >= 20}
    assert len(distinct) > 10
