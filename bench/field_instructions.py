#!/usr/bin/python3
"""Instructions of the output fields of one run, by field shape, counted with callgrind.

    bench/field_instructions.py PROGRAM [ARGUMENT...]

PROGRAM must be built with debug information (-DCMAKE_CXX_FLAGS=-g, which leaves the code as it
is). The fields of planned lines are written by code inlined into the functions that write each
line, so they have no function of their own whose instructions callgrind could report: every
instruction the run executed is instead traced back, through the inlining recorded in the debug
information (addr2line -i), to the field it belongs to, if any (its shape taken from the
innermost function of the fields that names one, such as put_fixed_field_quickly<10, 5>), and
the calls made from a field's code to functions outside the fields are counted with what they
execute. Each inlined copy of a field runs once per field it writes, and no instruction of it
more often, so the most executed of its instructions says how many fields it wrote; a field
function out of line writes one for each call from outside the fields. Printed: for
each shape, the fields, their instructions and the average; and the average of the fixed-point
fields and of the integer fields.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

FIELD = re.compile(r"put_(fixed|integer)_field(?:_quickly|_the_longer_way)?<(\d+)(?:, (\d+))?>|"
                   r"put_negative_fixed_field<(\d+), (\d+)>")


def shape_of(name):
    """The shape a function of the fields names, such as 'f10.5' or 'i6', or None."""
    m = FIELD.search(name)
    if not m:
        return None
    if m.group(4):
        return f"f{m.group(4)}.{m.group(5)}"
    kind = "f" if m.group(1) == "fixed" else "i"
    return f"{kind}{m.group(2)}" + (f".{m.group(3)}" if m.group(3) else "")


def profile(command, out):
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "-q",
                    "--dump-instr=yes", "--dump-line=no", "--compress-strings=no",
                    "--compress-pos=no", *command], check=False, stdout=subprocess.DEVNULL)


def read_profile(path):
    """Self instructions per address, and the calls: (site address, callee, count, inclusive
    cost)."""
    self_cost = collections.Counter()
    calls = []
    callee = None
    pending_call = False
    with open(path) as f:
        for line in f:
            if line.startswith("cfn="):
                callee = line[4:].strip()
            elif line.startswith("calls="):
                pending_call = int(line[6:].split()[0])
            elif line.startswith("0x"):
                address, cost = line.split()[:2]
                if pending_call:
                    calls.append((int(address, 16), callee, pending_call, int(cost)))
                    pending_call = False
                else:
                    self_cost[int(address, 16)] += int(cost)
    return self_cost, calls


def inline_chains(program, addresses):
    """For each address, its inlined functions from the innermost out, with their places."""
    text = "\n".join(hex(a) for a in addresses) + "\n"
    out = subprocess.run(["addr2line", "-a", "-i", "-f", "-C", "-e", program], input=text,
                         capture_output=True, text=True, check=True).stdout.splitlines()
    chains = {}
    current = None
    i = 0
    while i < len(out):
        if out[i].startswith("0x"):
            current = int(out[i], 16)
            chains[current] = []
            i += 1
        else:
            chains[current].append((out[i], out[i + 1] if i + 1 < len(out) else ""))
            i += 2
    return chains


def field_of(chain):
    """The shape of the field an address belongs to and the inlined copy it is part of (the
    places outside the field's outermost function), or (None, None)."""
    outermost = None
    for depth, (name, _) in enumerate(chain):
        if shape_of(name):
            outermost = depth
    if outermost is None:
        return None, None
    shape = next(shape_of(name) for name, _ in chain if shape_of(name))
    # The place inside the field's outermost function changes from instruction to instruction
    # when that function is out of line, so the copy is named by the function and its callers.
    copy = (chain[outermost][0],) + tuple(chain[outermost + 1:])
    return shape, copy


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "callgrind.out")
        profile(sys.argv[1:], out)
        self_cost, calls = read_profile(out)
    chains = inline_chains(program, sorted(set(self_cost) | {site for site, _, _, _ in calls}))
    instructions = collections.Counter()
    most_run = collections.defaultdict(int)  # per inlined copy
    copy_shape = {}
    for address, cost in self_cost.items():
        shape, copy = field_of(chains.get(address, []))
        if not shape:
            continue
        instructions[shape] += cost
        most_run[copy] = max(most_run[copy], cost)
        copy_shape[copy] = shape
    fields = collections.Counter()
    for site, callee, count, cost in calls:
        shape, _ = field_of(chains.get(site, []))
        if shape and not shape_of(callee or ""):
            instructions[shape] += cost
        elif not shape and shape_of(callee or "") and not re.search(r"longer_way|negative",
                                                                     callee):
            fields[shape_of(callee)] += count  # a field out of line, called from a line
    for copy, runs in most_run.items():
        # A copy that is a function of its own is counted by its calls from lines above;
        # one inlined into a line writes a field each time it runs.
        if len(copy) > 1:
            fields[copy_shape[copy]] += runs
    print(f"{'shape':8} {'fields':>9} {'instructions':>13} {'each':>7}")
    totals = {"f": [0, 0], "i": [0, 0]}
    for shape in sorted(instructions, key=lambda s: (s[0], -instructions[s])):
        n = fields[shape]
        each = instructions[shape] / n if n else float("nan")
        print(f"{shape:8} {n:9d} {instructions[shape]:13d} {each:7.1f}")
        totals[shape[0]][0] += n
        totals[shape[0]][1] += instructions[shape]
    for kind, label in (("f", "fixed-point"), ("i", "integer")):
        n, cost = totals[kind]
        if n:
            print(f"{label} fields: {n} fields, {cost} instructions, {cost / n:.1f} each")


if __name__ == "__main__":
    main()
