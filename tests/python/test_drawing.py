"""result.svg() and _repr_html_(): the drawing of a result's converted cell, with the full
reading's atoms and the differences marked where the check differs."""

import pathlib
import re

import pytest

import latticefiller

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
NACL = REPOSITORY / "examples" / "nacl.cif"
FIXTURES = REPOSITORY / "tests" / "picture" / "data"


def spheres(svg):
    """The converted atoms' spheres: the circles filled with a gradient, the legend's aside."""
    atoms = svg[svg.index('<g class="lf-atoms">') : svg.index("</g>", svg.index('"lf-atoms"'))]
    return len(re.findall(r'<circle [^>]*fill="url\(#', atoms))


def marks(svg, kind):
    return svg.count(f'class="lf-mark-{kind}"') - 1  # the legend shows one of each


def test_the_drawing_has_one_sphere_per_atom_and_names_the_file():
    result = latticefiller.convert(NACL)
    svg = result.svg()
    assert svg.startswith('<svg xmlns="http://www.w3.org/2000/svg"') and svg.endswith("</svg>\n")
    assert spheres(svg) == len(result.symbols) == 8
    assert f"<title>Cell of {NACL}</title>" in svg
    assert "8 converted atoms (Na 4, Cl 4)" in svg
    # Each atom is named with its site's label.
    assert "<title>Na, site 1 (Na1); fractional 0 0 0;" in svg


@pytest.mark.parametrize("view", ["perspective", "a", "b", "c"])
def test_each_view_draws_every_atom(view):
    assert spheres(latticefiller.convert(NACL).svg(view=view)) == 8


def test_views_differ():
    result = latticefiller.convert(NACL)
    assert len({result.svg(view=v) for v in ("perspective", "a", "b", "c")}) == 4


# The fixtures of the report's browser test (tests/picture/test_report_in_browser.py says how
# each is worked out): spheres, missing, excess, other element.
@pytest.mark.parametrize(
    "name, counts",
    [
        ("element_from_label.cif", (3, 0, 0, 2)),
        ("row_not_read.cif", (1, 2, 0, 0)),
        ("mixed_site.cif", (3, 0, 2, 0)),
    ],
)
def test_a_checked_result_marks_its_differences(name, counts):
    (checked,) = latticefiller.convert_many([FIXTURES / name], check=True)
    svg = checked.svg()
    assert (spheres(svg), marks(svg, "missing"), marks(svg, "excess"), marks(svg, "element")) == counts
    # Unchecked, the same file is drawn without the full reading.
    plain = latticefiller.convert(FIXTURES / name).svg()
    assert "lf-mark-" not in plain and spheres(plain) == counts[0]


def test_a_fixed_result_is_drawn_as_fixed():
    fixed = latticefiller.convert(FIXTURES / "element_from_label.cif", fix=True)
    assert fixed.fix.startswith("fixed")
    svg = fixed.svg()
    assert "lf-mark-" not in svg and spheres(svg) == 3


def test_jupyter_shows_the_drawing_or_nothing():
    html = latticefiller.convert(NACL)._repr_html_()
    assert html.startswith('<div class="latticefiller-cell"><svg ') and html.endswith("</div>")
    stopped = latticefiller.convert_bytes(b"")
    assert stopped.ending == "stopped"
    assert stopped._repr_html_() is None
    with pytest.raises(ValueError, match="nothing to draw"):
        stopped.svg()


def test_a_view_that_is_none_of_the_four_is_refused():
    with pytest.raises(ValueError, match='view must be "perspective", "a", "b" or "c"'):
        latticefiller.convert(NACL).svg(view="d")
    with pytest.raises(TypeError):
        latticefiller.convert(NACL).svg(view=3)


def test_bytes_are_drawn_under_the_name_data():
    svg = latticefiller.convert_bytes(NACL.read_bytes()).svg()
    assert "<title>Cell of data</title>" in svg
