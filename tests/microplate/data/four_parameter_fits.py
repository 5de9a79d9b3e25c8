#!/usr/bin/python3
"""Reference fits of the two four-parameter standard curves, made with scipy's curve_fit (Levenberg-Marquardt,
MINPACK) on Debian's python3-scipy. Writes four_parameter_fits.json beside this script:

    /usr/bin/python3 tests/microplate/data/four_parameter_fits.py

Model 5: Y = A + C / (1 + exp(-B (X - D)))
Model 6: Y = (A - D) / (1 + (X / C)^B) + D
X is a standard's concentration, Y its mean OD. Both models describe one curve by two parameter sets (B and -B);
the coefficients are written with B > 0, so that for model 6 A is the OD at concentration 0 and D the OD at an
infinite one. scipy starts from rough guesses of its own, not from the program's starting values.

Each case holds the standards (concentration, OD), scipy's coefficients, SSE and R², and the inverse of the fitted
curve at some ODs: the concentration, or "below" / "above" where the OD lies beyond the curve's zero-concentration
end or its other asymptote. Exact cases lie on a known curve (their samples give back their concentrations); noisy
cases have standards with normal noise (fixed seed) rounded to three decimals as a reader sends them.
"""
import json
import math
import os

import numpy as np
import scipy
from scipy.optimize import curve_fit


def model5(x, a, b, c, d):
    return a + c / (1 + np.exp(-b * (x - d)))


def model6(x, a, b, c, d):
    return (a - d) / (1 + np.power(x / c, b)) + d


def canonical(model, p):
    a, b, c, d = p
    if b >= 0:
        return [a, b, c, d]
    if model == 5:
        return [a + c, -b, -c, d]
    return [d, -b, c, a]


def inverse(model, p, y):
    a, b, c, d = p
    if model == 6:
        u = (y - d) / (a - d)
        if u > 1:
            return None, "below"
        if u <= 0:
            return None, "above"
        return c * (1 / u - 1) ** (1 / b), None
    v = (y - a) / c
    v0 = 1 / (1 + math.exp(b * d))
    if v < v0:
        return None, "below"
    if v >= 1:
        return None, "above"
    return max(0.0, d + math.log(v / (1 - v)) / b), None


def rough_start(model, x, y):
    if model == 6:
        return [y[0], 1.0, float(np.median(x[x > 0])), y[-1]]
    return [y[0], 1.0 / float(np.median(x)), y[-1] - y[0], float(np.median(x))]


def case(name, model, truth, concentrations, noise=0.0, seed=0, samples=(), probes=()):
    f = model5 if model == 5 else model6
    x = np.array(concentrations, dtype=float)
    y = f(x, *truth)
    if noise:
        y = np.round(y + np.random.default_rng(seed).normal(0, noise, x.size), 3)
    popt, _, info, _, ier = curve_fit(f, x, y, p0=rough_start(model, x, y), method="lm", full_output=True,
                                      maxfev=10000)
    assert ier in (1, 2, 3, 4), name
    p = canonical(model, popt)
    residuals = f(x, *p) - y
    sse = float(np.sum(residuals ** 2))
    r2 = 1 - sse / float(np.sum((y - y.mean()) ** 2))
    ods = [float(f(s, *truth)) for s in samples] + list(probes)
    inverses = []
    for od in ods:
        value, beyond = inverse(model, p, od)
        inverses.append({"od": od, "concentration": value, "beyond": beyond})
    return {
        "name": name,
        "model": model,
        "exact": noise == 0,
        "standards": [[float(c), float(od)] for c, od in zip(x, y)],
        "coefficients": [float(v) for v in p],
        "sse": sse,
        "r2": r2,
        "samples": list(samples),
        "inverses": inverses,
    }


SAMPLES = [0.08, 0.2, 0.5, 1.0, 2.0, 3.0]

cases = [
    case("model 6, exact, falling", 6, [1.85, 1.1, 0.6, 0.12], [0, 0.05, 0.15, 0.45, 1.35, 4.05],
         samples=SAMPLES, probes=[1.9, 0.11]),
    case("model 6, noisy, falling", 6, [1.85, 1.1, 0.6, 0.12], [0, 0.05, 0.15, 0.45, 1.35, 4.05], noise=0.02,
         seed=55, probes=[1.6, 1.0, 0.5, 0.2, 2.2, 0.05]),
    case("model 6, noisy, rising", 6, [0.06, 1.4, 3.0, 2.6], [0, 0.5, 1, 2, 4, 8, 16], noise=0.02, seed=56,
         probes=[0.3, 1.0, 2.0, 0.01, 2.9]),
    case("model 5, exact, falling", 5, [1.85, 2.0, -1.7, 1.0], [0, 0.25, 0.5, 1, 2, 4],
         samples=SAMPLES, probes=[1.7, 0.15, 0.1]),
    case("model 5, noisy, falling", 5, [1.85, 2.0, -1.7, 1.0], [0, 0.25, 0.5, 1, 2, 4], noise=0.02, seed=57,
         probes=[1.5, 1.0, 0.5, 0.3, 1.9, 0.05]),
    case("model 5, noisy, rising", 5, [0.1, 1.5, 2.2, 2.0], [0, 0.5, 1, 2, 3, 4, 6], noise=0.02, seed=58,
         probes=[0.3, 1.0, 2.0, 0.05, 2.5]),
]

out = {
    "producer": "scipy %s curve_fit(method='lm'), numpy %s" % (scipy.__version__, np.__version__),
    "cases": cases,
}
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "four_parameter_fits.json")
with open(path, "w", encoding="utf-8") as f:
    json.dump(out, f, indent=1)
    f.write("\n")
