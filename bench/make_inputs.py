#!/usr/bin/env python3
"""Writes the two generated inputs of the whole-process benchmark into a directory.

  bench/make_inputs.py DIR

- cubic_f192.cif: a cubic F-centred cell written with all 192 operations of its group (the 48
  signed axis permutations, each with the four centring translations) and 14 sites, ten in general
  positions (192 atoms each) and four on mirror planes (x, x, z; 96 atoms each): 2304 cell atoms.
- p1_10000.cif: a triclinic P1 cell with 10000 sites at random positions, 10000 cell atoms.
- lines_9504.cif, lines_far_9504.cif: the neighbour search's worst cases found so far, P1 cells of
  9504 sites on four dense lines of a regular grid, half of them hydrogen: in the first the
  hydrogen atoms lie on two lines 93.5 bohr from the nearest other atoms, in the second the
  lines stand far outside the cell (offsets of 100 and -3 cells) in an oblique cell and
  coincide in part with images of one another.

The positions come from a fixed seed, so the files are the same on every run.
"""
import itertools
import random
import sys
from pathlib import Path


def translation(twelfths):
    """A translation of the centring as the operation text writes it, after the letter."""
    return {0: "", 6: "+1/2"}[twelfths]


def cubic_f_operations():
    letters = "xyz"
    centring = [(0, 0, 0), (0, 6, 6), (6, 0, 6), (6, 6, 0)]
    ops = []
    for shift in centring:
        for perm in itertools.permutations(range(3)):
            for signs in itertools.product((1, -1), repeat=3):
                terms = []
                for row in range(3):
                    sign = "-" if signs[row] < 0 else ""
                    terms.append(sign + letters[perm[row]] + translation(shift[row]))
                ops.append(",".join(terms))
    return ops


def header(title, a, b, c, alpha, beta, gamma):
    # A block name holds no blanks (a full CIF reader takes "data_P 1" for a block "P" and a
    # stray value), so that the check and the normalizer read these files too.
    return (f"data_{title.replace(' ', '_')}\n"
            f"_symmetry_space_group_name_H-M   '{title}'\n"
            f"_cell_length_a   {a}\n_cell_length_b   {b}\n_cell_length_c   {c}\n"
            f"_cell_angle_alpha   {alpha}\n_cell_angle_beta    {beta}\n"
            f"_cell_angle_gamma   {gamma}\n")


SITE_LOOP = ("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
             "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
             "_atom_site_occupancy\n")


def cubic_f192(rng):
    text = header("F m -3 m", "24.345(2)", "24.345(2)", "24.345(2)", 90, 90, 90)
    text += "loop_\n_symmetry_equiv_pos_as_xyz\n"
    text += "".join(f"'{op}'\n" for op in cubic_f_operations())
    text += SITE_LOOP
    elements = ["Si", "O", "Al", "O", "Na"]
    for i in range(14):
        # General positions avoid the mirror planes; the last four sites lie on x = y.
        x, y, z = (rng.uniform(0.02, 0.48) for _ in range(3))
        if abs(x - y) < 0.02 or abs(y - z) < 0.02 or abs(x - z) < 0.02 or i >= 10:
            y = x
        if i < 10 and y == x:
            y = x + 0.1 if x < 0.3 else x - 0.1
        symbol = elements[i % len(elements)]
        text += f"{symbol}{i + 1} {symbol} {x:.5f}({rng.randint(1, 9)}) {y:.5f} {z:.5f} 0.012 1.0\n"
    return text


def p1_10000(rng):
    text = header("P 1", "53.1", "52.8", "54.0", "88.5", "91.2", "90.7")
    text += "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n"
    text += SITE_LOOP
    elements = ["C", "H", "N", "O", "H", "Fe"]
    for i in range(10000):
        symbol = elements[i % len(elements)]
        x, y, z = (rng.random() for _ in range(3))
        text += f"{symbol}{i + 1} {symbol} {x:.6f} {y:.6f} {z:.6f} 0.02 1.0\n"
    return text


def grid_lines(name, counts, lengths, angles, steps, offsets, hydrogen_every_other_line):
    """Sites on a regular grid of counts[0] x counts[1] x counts[2] points, fractional
    coordinates offsets + index * steps; every other site hydrogen (the grid walked with the last
    index fastest)."""
    text = header(name, *lengths, *angles)
    text += "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n"
    text += ("loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\n_atom_site_occupancy\n")
    number = 0
    for i in range(counts[0]):
        for j in range(counts[1]):
            for k in range(counts[2]):
                number += 1
                element = "H" if number % 2 == hydrogen_every_other_line else "C"
                x, y, z = (offsets[r] + index * steps[r] for r, index in enumerate((i, j, k)))
                text += f"{element}{number} {x:.6f} {y:.6f} {z:.6f} 1.0\n"
    return text


def lines_9504():
    return grid_lines("lines", (2, 2376, 2), (30, 10, 100), (90, 90, 60),
                      (0.495, 0.5 / 2376, 0.495), (0, 0, 0.5), 1)


def lines_far_9504():
    return grid_lines("lines_far", (2, 2, 2376), (20, 27.0, 100), (160, 30, 150),
                      (1 / 3, 0.45, 0.1), (100, 0.5, -3), 1)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "cubic_f192.cif").write_text(cubic_f192(random.Random(192)))
    (out / "p1_10000.cif").write_text(p1_10000(random.Random(10000)))
    (out / "lines_9504.cif").write_text(lines_9504())
    (out / "lines_far_9504.cif").write_text(lines_far_9504())


if __name__ == "__main__":
    main()
