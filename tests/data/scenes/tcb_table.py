#!/usr/bin/env python3
"""Expected values of the TCB motion in tcb.lws, for tests/platform/scene_reader_test.cpp.

Written from the published Kochanek-Bartels definition, independently of the C++ code:
cubic Hermite segments between keys p_i, p_{i+1} with the outgoing tangent DD_i at the start
and the incoming tangent DS_{i+1} at the end,

    DS_i = (1-t)(1+b)(1-c)/2 (p_i - p_{i-1}) + (1-t)(1-b)(1+c)/2 (p_{i+1} - p_i)
    DD_i = (1-t)(1+b)(1+c)/2 (p_i - p_{i-1}) + (1-t)(1-b)(1-c)/2 (p_{i+1} - p_i)

(t tension, c continuity, b bias of key i), adjusted for keys unevenly spaced in time as in
Kochanek and Bartels' paper, with N_i the length in frames of the span from key i to key i+1:

    DS_i *= 2 N_{i-1} / (N_{i-1} + N_i)        DD_i *= 2 N_i / (N_{i-1} + N_i)

The first and the last key have one chord only; their tangent is that chord times the factor
that multiplies it above, without the halving (the host's end-key rule):

    DD_0 = (1-t)(1-b)(1-c) (p_1 - p_0)         DS_n = (1-t)(1+b)(1-c) (p_n - p_{n-1})

Run: python3 tcb_table.py
"""

# (frame, x, tension, continuity, bias): channel x of the object "Swing" in tcb.lws.
KEYS = [
    (0.0, 0.0, 0.3, -0.2, 0.5),
    (10.0, 4.0, -0.4, 0.6, -0.3),
    (25.0, 1.0, 0.5, 0.1, 0.2),
    (30.0, 6.0, 0.2, -0.5, -0.6),
]

FRAMES = [2.5, 5.0, 7.0, 13.0, 18.0, 22.0, 26.5, 29.0]


def incoming(i):
    f, p, t, c, b = KEYS[i]
    prev = KEYS[i - 1]
    if i == len(KEYS) - 1:
        return (1 - t) * (1 + b) * (1 - c) * (p - prev[1])
    nxt = KEYS[i + 1]
    ds = (1 - t) * (1 + b) * (1 - c) / 2 * (p - prev[1]) + (1 - t) * (1 - b) * (1 + c) / 2 * (nxt[1] - p)
    n_before, n_after = f - prev[0], nxt[0] - f
    return ds * 2 * n_before / (n_before + n_after)


def outgoing(i):
    f, p, t, c, b = KEYS[i]
    nxt = KEYS[i + 1]
    if i == 0:
        return (1 - t) * (1 - b) * (1 - c) * (nxt[1] - p)
    prev = KEYS[i - 1]
    dd = (1 - t) * (1 + b) * (1 + c) / 2 * (p - prev[1]) + (1 - t) * (1 - b) * (1 - c) / 2 * (nxt[1] - p)
    n_before, n_after = f - prev[0], nxt[0] - f
    return dd * 2 * n_after / (n_before + n_after)


def value(frame):
    for i in range(len(KEYS) - 1):
        f0, p0 = KEYS[i][0], KEYS[i][1]
        f1, p1 = KEYS[i + 1][0], KEYS[i + 1][1]
        if f0 <= frame <= f1:
            s = (frame - f0) / (f1 - f0)
            h00 = 2 * s**3 - 3 * s**2 + 1
            h10 = s**3 - 2 * s**2 + s
            h01 = -2 * s**3 + 3 * s**2
            h11 = s**3 - s**2
            return h00 * p0 + h10 * outgoing(i) + h01 * p1 + h11 * incoming(i + 1)
    raise ValueError(frame)


for frame in FRAMES:
    print("{%g, %.15g}," % (frame, value(frame)))
