#!/usr/bin/env python3
"""Tables crash counts against a control with Fisher's exact test.
usage: crash-table.py [--fail-above P] CONTROL:RUNS:CRASHES SUBJECT:RUNS:CRASHES...
Prints each subject's runs, crashes, rate and two p-values against the control: two-sided, and
one-sided for "the subject crashes more often". With --fail-above P, exits 1 when some subject's
one-sided p is below P (its rate is clearly above the control's)."""
import argparse
from math import comb


def hypergeometric(k, row1, row2, col1):
    """P(the first row holds k of col1 events) with the margins fixed."""
    return comb(row1, k) * comb(row2, col1 - k) / comb(row1 + row2, col1)


def fisher(a_runs, a_crashes, b_runs, b_crashes):
    """Fisher's exact test of a against b: (two-sided p, one-sided p for a's rate above b's)."""
    total = a_crashes + b_crashes
    low, high = max(0, total - b_runs), min(a_runs, total)
    probabilities = {k: hypergeometric(k, a_runs, b_runs, total) for k in range(low, high + 1)}
    observed = probabilities[a_crashes]
    two_sided = sum(p for p in probabilities.values() if p <= observed * (1 + 1e-7))
    greater = sum(p for k, p in probabilities.items() if k >= a_crashes)
    return min(1.0, two_sided), min(1.0, greater)


def parse(text):
    label, runs, crashes = text.rsplit(":", 2)
    runs, crashes = int(runs), int(crashes)
    if runs <= 0 or not 0 <= crashes <= runs:
        raise argparse.ArgumentTypeError(f"{text}: crashes must lie within 0..runs, runs above 0")
    return label, runs, crashes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fail-above", type=float, metavar="P")
    parser.add_argument("control", type=parse)
    parser.add_argument("subjects", type=parse, nargs="+")
    args = parser.parse_args()

    control_label, control_runs, control_crashes = args.control
    width = max(len(label) for label, _, _ in [args.control] + args.subjects)
    print(f"{'variant':<{width}}  runs  crashes   rate   p (two-sided)  p (above control)")
    print(f"{control_label:<{width}}  {control_runs:4d}  {control_crashes:7d}  {control_crashes / control_runs:5.0%}"
          "   (control)")
    above = []
    for label, runs, crashes in args.subjects:
        two_sided, greater = fisher(runs, crashes, control_runs, control_crashes)
        print(f"{label:<{width}}  {runs:4d}  {crashes:7d}  {crashes / runs:5.0%}   {two_sided:13.4f}  {greater:17.4f}")
        if args.fail_above is not None and greater < args.fail_above:
            above.append(label)
    if above:
        print(f"crash rate clearly above the control's (one-sided p < {args.fail_above}): {', '.join(above)}")
        return 1
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
