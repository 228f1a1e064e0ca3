#!/usr/bin/env python3
"""Expected values of the general cases in geometry_test.cpp, worked out
apart from the C++ code.

Every value is an exact rational (fractions.Fraction). Each sum, product,
difference, quotient and square root is rounded to the nearest double, and
a value is rounded to the nearest float where it is stored; both roundings
are done here from the exact value, ties to even, with no help from the
machine's float types. Rounding straight to float, or forming a value in
float, are the faults the cases must tell apart, so each case is also
worked out with one rule changed, and the script says which cases show each
change. Run it with no arguments; it prints the C++ rows and that table.
"""

from fractions import Fraction
import math

DOUBLE = (53, -1022)  # significand bits, smallest normal exponent
FLOAT = (24, -126)


def round_to(x, fmt):
    """x rounded to the nearest value of the format, ties to even."""
    bits, emin = fmt
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    exponent = math.floor(math.log2(x.numerator) - math.log2(x.denominator))
    # log2 may be off by one at a power of two: settle it exactly.
    while Fraction(2) ** exponent > x:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= x:
        exponent += 1
    quantum = Fraction(2) ** (max(exponent, emin) - bits + 1)
    steps = x / quantum
    whole = steps.numerator // steps.denominator
    rest = steps - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * quantum


def ulp(x, fmt):
    """The gap from |x| to the next value of the format away from zero."""
    bits, emin = fmt
    exponent = math.floor(math.log2(abs(x)))
    return Fraction(2) ** (max(exponent, emin) - bits + 1)


def sqrt_to(x, fmt):
    """The square root of x rounded to the nearest value of the format: the r
    whose two midpoints to its neighbours bracket the exact root, compared
    by their squares. An exact root never lies on a midpoint."""
    if x == 0:
        return Fraction(0)
    r = round_to(Fraction(math.sqrt(x)), fmt)
    while True:
        above = r + ulp(r, fmt) / 2
        below = r - ulp(r - ulp(r, fmt) / 4, fmt) / 2  # the gap below halves at a power of two
        if x > above * above:
            r = round_to(above * 2 - r, fmt)
        elif x < below * below:
            r = round_to(below * 2 - r, fmt)
        else:
            return r


class Rules:
    """The arithmetic of the code; each flag changes one rule."""

    def __init__(self, divide_by_double=False, anchor_first=False, k_from_exact_d=False, in_float=False):
        self.divide_by_double = divide_by_double
        self.anchor_first = anchor_first
        self.k_from_exact_d = k_from_exact_d
        self.in_float = in_float

    def op(self, value):
        return round_to(value, FLOAT if self.in_float else DOUBLE)

    def unit(self, v):
        x, y, z = v
        squares = self.op(self.op(self.op(x * x) + self.op(y * y)) + self.op(z * z))
        root = sqrt_to(squares, FLOAT if self.in_float else DOUBLE)
        if root == 0:
            length = Fraction(1)
        elif self.divide_by_double:
            length = root
        else:
            length = round_to(root, FLOAT)
        return [round_to(self.op(c / length), FLOAT) for c in (x, y, z)]

    def normal(self, p):
        e1 = [round_to(self.op(p[0][i] - p[1][i]), FLOAT) for i in range(3)]
        e2 = [round_to(self.op(p[1][i] - p[2][i]), FLOAT) for i in range(3)]

        def cross(a, b, c, d):
            return round_to(self.op(self.op(a * b) - self.op(c * d)), FLOAT)

        n = [cross(e1[1], e2[2], e1[2], e2[1]),
             cross(e1[2], e2[0], e1[0], e2[2]),
             cross(e1[0], e2[1], e1[1], e2[0])]
        return self.unit(n)

    def dot(self, u, v):
        total = self.op(u[0] * v[0])
        for a, b in zip(u[1:], v[1:]):
            total = self.op(total + self.op(a * b))
        return total

    def matrix(self, points, light):
        n = self.normal(points)
        anchor = points[0] if self.anchor_first else points[2]
        exact_d = -self.dot(n, anchor)
        d = round_to(exact_d, FLOAT)
        plane = n + [exact_d if self.k_from_exact_d else d]
        k = round_to(self.dot(plane, light), FLOAT)
        plane[3] = d
        return [round_to(self.op((k if row == column else 0) - self.op(plane[column] * light[row])), FLOAT)
                for column in range(4) for row in range(4)]


def f(text):
    """The float a C++ literal such as 1.7f stands for."""
    return round_to(Fraction(text), FLOAT)


def hex_float(x):
    """A C++ hexadecimal float literal with exactly the value x."""
    assert x != 0, "a general case should have no zero, whose sign this loses"
    significand, exponent = float(x).hex().split("p")
    return significand.rstrip("0").rstrip(".") + "p" + exponent + "f"


# The general inputs of geometry_test.cpp, as its literals give them.
UNIT_CASES = {
    "nonPythagorean": [f("-2.6"), f("0.4"), f("-1.3")],
}
NORMAL_CASES = {
    "tiltedPlaneInGeneralPosition": [[f("-0.1"), f("2.9"), f("-1.6")],
                                     [f("1.4"), f("-2.5"), f("-2.0")],
                                     [f("2.5"), f("-1.7"), f("1.6")]],
}
MATRIX_CASES = {
    "tiltedPlaneAndLightOffEveryAxis": (NORMAL_CASES["tiltedPlaneInGeneralPosition"],
                                        [f("1.0"), f("3.4"), f("10.2"), Fraction(1)]),
}

CHANGES = {
    "dividing by the double length": Rules(divide_by_double=True),
    "anchoring the plane at P0": Rules(anchor_first=True),
    "k from the unrounded d": Rules(k_from_exact_d=True),
    "sums and products in float": Rules(in_float=True),
}


def main():
    code = Rules()
    results = {}
    for name, v in UNIT_CASES.items():
        results[name] = (code.unit(v), {c: r.unit(v) for c, r in CHANGES.items()})
    for name, p in NORMAL_CASES.items():
        results[name] = (code.normal(p), {c: r.normal(p) for c, r in CHANGES.items()})
    for name, (p, light) in MATRIX_CASES.items():
        results[name] = (code.matrix(p, light), {c: r.matrix(p, light) for c, r in CHANGES.items()})
    for name, (expected, _) in results.items():
        print(f"{name}: {{{', '.join(hex_float(x) for x in expected)}}}")
    print()
    for change in CHANGES:
        shown = [name for name, (expected, changed) in results.items() if changed[change] != expected]
        print(f"{change}: {', '.join(shown) if shown else 'NOT SHOWN'}")


if __name__ == "__main__":
    main()
