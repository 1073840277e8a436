#!/usr/bin/python3
"""Generates the five reference tone-curve models of assets/cnnmodel/.

Every model is a closed-form exposure-aware tone mapper written as an ONNX graph: it measures its
image input (white level, share of pixels near clipping, relative contrast), the light level in its
statistics input and (network 1) the face-mask region, turns them into a few bounded drives
(softplus, tanh and sigmoid), and maps the drives linearly onto the coefficients of a smooth curve
family. README.md describes the rule, the curve family and why the output is the same on every
machine. The output is byte-for-byte reproducible:

    /usr/bin/python3 tools/models/make_reference_models.py --out assets/cnnmodel

With --probes, a probe input and the output this script's own forward pass gives for it are
written beside each model (raw little-endian float32), for the OpenCV check in this folder.

No weight is fitted: every stored number comes from the constants below through a few IEEE
additions, multiplications and divisions in plain Python floats (no BLAS, no library reduction
whose summation order could depend on the processor), and is then rounded to float32.
"""
import argparse
import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TMS_POINTS = 65
CS_POINTS = 17
OUT_LEN = 2 * CS_POINTS + TMS_POINTS
MASK_W, MASK_H = 56, 43
LUMA = (0.299, 0.587, 0.114)

# The transfer is a quartic Bernstein polynomial T(x) = sum_j c_j b_j(x) with c_0 = 0 and c_4 = 1;
# the network predicts the four increments d_k = c_{k+1} - c_k. T' is a convex combination of
# 4 d_k, so d_k in [d_min, d_max] gives a monotone transfer whose slope lies in [4 d_min, 4 d_max],
# a gain T(x) / x in the same interval, T(1) = 1, and a gain curve that is a cubic polynomial (at
# most two local extrema).
NEUTRAL = (0.25, 0.25, 0.25, 0.25)

# Drives: up (lift, [0, 1)), the two darkenings (over-exposure, together in [0, 1 - up)), contrast
# ([-1, 1] times the light factor). Each moves the increments along its own pattern, summing to zero
# so that T(1) stays 1. The lift keeps 4 d_3 >= 0.5 at full drive (highlights keep their slope) and
# takes the mid-tones up with the shadows. Over-exposure takes the mid-tones down and keeps the
# black point's slope at 0.8 or more: DARKEN for a colourful picture; SHOULDER, which raises the
# deep shadows a little and darkens only from about 0.3 up, for a picture with little colour (a
# backlit figure keeps its brightness while the sky around it is brought down).
LIFT = (0.35, -0.04, -0.20, -0.11)
LIFT_FACE = (0.475, -0.155, -0.21, -0.11)  # networks 1 and 3: a face at 0.2 needs a gain of about 2.3
DARKEN = (-0.05, -0.20, -0.10, 0.35)
SHOULDER = (0.09, -0.20, -0.10, 0.21)
CONTRAST = (-0.02, 0.02, 0.02, -0.02)  # an S-curve for flat pictures, its inverse for harsh ones
CONTRAST_VIVID = (-0.035, 0.035, 0.035, -0.035)
CONTRAST_SOFT = (-0.01, 0.01, 0.01, -0.01)

# Exposure is judged by the white level w = mean(y^32)^(1/32), a soft maximum of the luma: a
# correctly exposed picture, low-key or bright, uses the top of the range, an under-exposed one
# does not. The lift is a smooth function of the log white level's shortfall below the reference
# w0: up = tanh(light * rate * knee * softplus((ln w0 - ln w) / knee)). Softplus has a positive
# slope everywhere (no dead band, no threshold) and a knee of a few hundredths, so a normally
# exposed picture moves by a few hundredths of a stop. The rate keeps the lift's fall per EV below
# the input's rise: output brightness never falls as exposure rises.
# Logarithms are written as literals: a library logarithm may differ in its last bit between
# machines, a literal cannot.
WHITE_POWER = 32
CLIP_POWER = 96  # y^64 y^32
LN_WHITE_REF = -0.40047756659712525  # ln 0.67
KNEE = 0.03
# A picture whose mean luma is already that of a normal exposure is not lifted, however low its
# white level (a soft, hazy picture without highlights, which at 0 EV was lifted by 0.11 stops):
# the picture's lift fades as sigmoid((ln 0.607 - ln mean(y)) / 0.08), which is 1 below a mean of
# about 0.45 (every under-exposed picture) and a third at 0.53. A face's lift does not fade.
LN_LIFT_KEY_REF = -0.5  # ln 0.607
LIFT_KEY_WIDTH = 0.08
# Over-exposure, two causes combined as 1 - (1 - clip) (1 - key):
# - clip = tanh(rate * mean(y^96)), the share of pixels near clipping (0.97 counts 5 %, 0.99 counts
#   38 %, 1 counts fully): a bright page or snow that does not clip is left alone, and the drive
#   only grows as pixels approach white, so the top of the curve does not steepen ahead of them.
#   The power and the rate bound how fast the drive can grow with EV: a large flat sky (Aqua)
#   reaches white within a few tenths of a stop, and with y^128 at rate 13 the darkening grew from
#   0.2 to 0.9 over half a stop, faster than the capture brightened, so the output got darker as
#   the exposure rose. y^96 starts a little further below white and spreads the same sky over more
#   of the sweep; a lower power would darken such a picture already at its normal exposure;
# - key = tanh(rate * knee * softplus((ln mean(y) - ln 0.57) / knee)) times the colour gate: a
#   picture whose mean luma rises above that of the brightest normally exposed daylight photograph
#   is brought back down as its key rises, without a threshold, at a rate (4.2) that keeps the
#   output rising with EV (at 4.7 a colourful picture's output nearly stood still). High-key
#   content (a page, snow, mist: bright with little colour) is recognised by its chroma and
#   exempted: the gate is
#   sigmoid((c - 0.15) / 0.025), c = mean(|Cb| + |Cr|) / mean(y) (a page has 0.03, a foggy
#   lake 0.2, colourful scenes 0.3 to 1.3). A luma-only input (network 3) has no chroma, so the
#   key term stays off there.
# The gate also shares the darkening between DARKEN (colourful) and SHOULDER (colourless).
# On the front network (luma only, faces first) the shoulder is driven by the pixels that have
# clipped, 1 - (1 - tanh(20 mean(y^512))) (1 - tanh(3 mean(y^96))): a page or a bright sky that
# nears white without clipping is left as it is, so that nothing is darkened ahead of its clipping
# and given back a tenth of a stop later as it clips (white stays white; with the shared drive a
# page gained 0.04 stops over the capture in the step where it clipped). The image is R, G, B / 256,
# so y^512 weighs the top luma code, 255, by 0.135, the next by 0.018 and the rest by nothing: in
# effect the share of clipped pixels.
SHOULDER_CLIP = (20.0, 3.0)  # rates of the clipped share, mean(y^512), and the near-white one
LN_KEY_REF = -0.5621189181535413  # ln 0.57
KEY_KNEE = 0.03
CHROMA_GATE = (0.15, 0.025)
CHROMA = ((-0.564 * LUMA[0], -0.564 * LUMA[1], 0.564 * (1.0 - LUMA[2])),
          (0.713 * (1.0 - LUMA[0]), -0.713 * LUMA[1], -0.713 * LUMA[2]))  # Cb and Cr from R, G, B
# Contrast: r = ln(mean y^2) - 2 ln(mean y) = ln(1 + cv^2), cv the luma's coefficient of variation.
CONTRAST_TARGET = 0.1844027229977793  # ln(1 + 0.45^2)
CONTRAST_RATE = 3.0
MOMENT_FLOOR = (1.0 / 256.0, 1.0 / 65536.0, 1e-30, 1e-30)  # keeps every logarithm finite on black

# Face (network 1): f = mean luma over the mask, lifted toward FACE_TARGET by the same kind of
# drive; the face's lift and the picture's own are combined by their maximum, so a face adds to
# the lift and never takes it away.
LN_FACE_TARGET = -0.7339691750802004  # ln 0.48
FACE_KNEE = 0.03
FACE_RATE = 2.6
FACE_FLOOR = 0.01
FACE_AREA_RATE = 300.0
FACE_AREA_FLOOR = 1e-3

# Saturation: constant at the neutral 1.5, which keeps chroma in proportion to luma whatever the
# tone gain (the pipeline multiplies chroma by gain * s / 1.5: README.md), or above it for vivid.
CS_NEUTRAL = 1.5
CS_VIVID = 1.92  # 28 % more colour than the picture has, less where the gamut runs out

# Light: light = sigmoid((aeLV - 60) / 12): 0.02 at aeLV 10 (night), 0.16 at 40 (dusk), 0.5 at 60,
# 0.97 at 100, 1 in daylight. It scales the picture's lift, so a dim scene keeps its low key, and
# the contrast term (0.6 + 0.4 light: less noise amplified in low light).
LIGHT_LV = (60.0, 12.0)
EVDIFF_SQUASH = 4.0  # evd' = sigmoid(4 (evDiff - 0.5)); contrast scaled by 0.9 + 0.1 evd'

# What each network is (the configuration files in assets/cnnmodel/ match): image size, the
# statistics the input-cooking step writes (all float: element 0 is aeLV / 140, element 1 the scene
# index over its divisor, element 2 the exposure difference), the tone and saturation gains and
# biases of the configuration that cooks the output, and the network's intent: lift rate, white
# reference, over-exposure rates (clipping and key), contrast pattern and colour.
NETWORKS = [
    dict(index=0, file="korvel_ltm_aioff.onnx", w=224, h=170, stats=["aelv", "scene"], face=False,
         gainCurve=1.7, biasCurve=0.5, gainCs=2.0, biasCs=0.5, lift=LIFT, rate=2.0, white=LN_WHITE_REF,
         over=11.0, key=4.2, contrast=CONTRAST, colour=CS_NEUTRAL),
    dict(index=1, file="korvel_ltm_aion.onnx", w=448, h=344, stats=["aelv", "scene"], face=True,
         gainCurve=3.0, biasCurve=0.1, gainCs=2.0, biasCs=0.5, lift=LIFT_FACE, rate=1.57, white=LN_WHITE_REF,
         over=11.0, key=4.2, contrast=CONTRAST, colour=CS_NEUTRAL),
    # Vivid: more colour and 1.75 times the local contrast.
    dict(index=2, file="korvel_ltm_vivid.onnx", w=448, h=340, stats=["aelv", "scene", "evdiff"], face=False,
         gainCurve=2.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, lift=LIFT, rate=2.0, white=LN_WHITE_REF,
         over=11.0, key=4.2, contrast=CONTRAST_VIVID, colour=CS_VIVID),
    # Front cameras, faces first: the face input and lift of network 1, a softer contrast term (skin
    # kept smooth), a luma-only image (no key term: no chroma to recognise high-key content by), and
    # a shoulder that darkens only what has clipped.
    dict(index=3, file="korvel_ltm_front.onnx", w=224, h=172, stats=["aelv"], face=True,
         gainCurve=1.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, lift=LIFT_FACE, rate=1.57, white=LN_WHITE_REF,
         over=14.0, key=0.0, contrast=CONTRAST_SOFT, colour=CS_NEUTRAL, shoulder=SHOULDER_CLIP),
    # Professional mode with automatic exposure: a milder correction that leaves the photographer's
    # intent alone.
    dict(index=4, file="korvel_ltm_proffesional.onnx", w=256, h=192, stats=["aelv", "scene", "evdiff"],
         face=False, gainCurve=1.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, lift=LIFT, rate=1.15,
         white=LN_WHITE_REF, over=6.0, key=2.5, contrast=CONTRAST, colour=CS_NEUTRAL),
]
SLOPE_MAX = 3.0
WHITE_SLOPE_MIN = 0.5


# ----------------------------------------------------------------------------------------------
# Curve family (plain Python floats: every value is a short, fixed sequence of IEEE operations)
# ----------------------------------------------------------------------------------------------
def bernstein4(x):
    u = 1.0 - x
    return [u * u * u * u, 4.0 * x * u * u * u, 6.0 * x * x * u * u, 4.0 * x * x * x * u, x * x * x * x]


def gain_basis(i):
    """G_k(x_i): the gain at curve point i contributed by a unit increment d_k."""
    x = i / (TMS_POINTS - 1.0)
    if i == 0:
        return [4.0, 0.0, 0.0, 0.0]  # the limit of T(x) / x at black is T'(0) = 4 d_0
    b = bernstein4(x)
    # c_j = d_0 + ... + d_{j-1}, so d_k reaches every b_j with j > k.
    return [_tail(b, k + 1) / x for k in range(4)]


def _tail(b, start):
    """b[start] + ... + b[4], summed from the top in a fixed order."""
    total = 0.0
    for j in range(len(b) - 1, start - 1, -1):
        total += b[j]
    return total


def gain_of(pattern, i):
    g = gain_basis(i)
    total = 0.0
    for k in range(4):
        total += pattern[k] * g[k]
    return total


def increment_corners(net):
    """The increments at every vertex of the drives' domain (up + darken + shoulder <= 1, contrast
    in [-1, 1]): the curve is linear in the drives, so these bound it."""
    corners = []
    for up, darken, shoulder in ((0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)):
        for contrast in (-1.0, 1.0):
            corners.append([NEUTRAL[k] + up * net["lift"][k] + darken * DARKEN[k] + shoulder * SHOULDER[k] +
                            contrast * net["contrast"][k] for k in range(4)])
    return corners


def gain_limits(net):
    flat = [d for corner in increment_corners(net) for d in corner]
    return 4.0 * min(flat), 4.0 * max(flat)


def check_family(net):
    """Refuses constants that would break a promise of the curve family for this network."""
    for pattern in (net["lift"], DARKEN, SHOULDER, net["contrast"]):
        assert abs(sum(pattern)) < 1e-12, pattern
    low, high = gain_limits(net)
    assert low > 0.0 and high <= SLOPE_MAX, (low, high)
    # The highlight shoulder: full lift on a picture of neutral contrast keeps the slope at white.
    assert 4.0 * (NEUTRAL[3] + net["lift"][3]) >= WHITE_SLOPE_MIN


def white_output(net):
    """The tone output at white: gain 1 (float outputs keep it exactly, up to float32)."""
    return (1.0 - net["biasCurve"]) / net["gainCurve"]


# ----------------------------------------------------------------------------------------------
# Graph constants
# ----------------------------------------------------------------------------------------------
DRIVES = ["up", "darken", "shoulder", "contrast"]


def tone_weights(net):
    """Gemm from the drives to the 65 tone outputs (value space of the configuration)."""
    patterns = {"up": net["lift"], "darken": DARKEN, "shoulder": SHOULDER, "contrast": net["contrast"]}
    w = np.zeros((len(DRIVES), TMS_POINTS))
    b = np.zeros(TMS_POINTS)
    for i in range(TMS_POINTS):
        if i == TMS_POINTS - 1:
            b[i] = white_output(net)  # every pattern sums to zero: the gain at white is exactly 1
            continue
        b[i] = (gain_of(NEUTRAL, i) - net["biasCurve"]) / net["gainCurve"]
        for r, name in enumerate(DRIVES):
            w[r, i] = gain_of(patterns[name], i) / net["gainCurve"]
    return w, b


def saturation_output(net):
    """The saturation outputs, all at the network's colour, in the configuration's value space."""
    return (net["colour"] - net["biasCs"]) / net["gainCs"]


def const(name, array):
    return numpy_helper.from_array(np.ascontiguousarray(array, dtype=np.float32), name)


class Graph:
    def __init__(self):
        self.nodes = []
        self.inits = []

    def node(self, op, ins, out, **attrs):
        self.nodes.append(helper.make_node(op, ins, [out], **attrs))
        return out

    def gemm(self, name, x, weight, bias):
        """y = x @ weight + bias; weights are stored as (outputs, inputs) with transB."""
        weight = np.asarray(weight, np.float64)
        self.inits += [const(name + "_w", weight.T), const(name + "_b", np.asarray(bias, np.float64))]
        return self.node("Gemm", [x, name + "_w", name + "_b"], name, transB=1)

    def clamp01(self, name, x, channels):
        """min(max(x, 0), 1) from Relu and Sub of equal shapes (OpenCV refuses Clip with inputs)."""
        self.inits += [const(name + "_w", np.ones((channels, 1, 1, 1))),
                       const(name + "_b", -np.ones(channels))]
        pos = self.node("Relu", [x], name + "_pos")
        shifted = self.node("Conv", [x, name + "_w", name + "_b"], name + "_shifted", kernel_shape=[1, 1],
                            group=channels)
        over = self.node("Relu", [shifted], name + "_over")
        return self.node("Sub", [pos, over], name)


def column(values):
    """A Gemm weight from several inputs to one output."""
    return [[v] for v in values]


def stat_column(net, kind, scale):
    col = [0.0] * len(net["stats"])
    col[net["stats"].index(kind)] = scale
    return col


def build_graph(net):
    check_family(net)
    h, w = net["h"], net["w"]
    kinds = net["stats"]
    g = Graph()
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, h, w]),
              helper.make_tensor_value_info("stats", TensorProto.FLOAT, [1, len(kinds)])]
    if net["face"]:
        inputs.append(helper.make_tensor_value_info("face_mask", TensorProto.FLOAT, [1, 1, MASK_H, MASK_W]))

    # The image clamped to [0, 1] (no input can push a logarithm below its floor or make the chroma
    # sums overflow), its luminance (clamped again against rounding) and chroma.
    rgb = g.clamp01("image_clamped", "image", 3)
    g.inits += [const("rgb_luma_w", np.array(LUMA).reshape(1, 3, 1, 1)), const("rgb_luma_b", np.zeros(1))]
    g.node("Conv", [rgb, "rgb_luma_w", "rgb_luma_b"], "luma_raw", kernel_shape=[1, 1])
    y = g.clamp01("luma", "luma_raw", 1)
    power = y
    for p in (2, 4, 8, 16, 32, 64):
        power = g.node("Mul", [power, power], "luma%d" % p)
    g.node("Mul", ["luma64", "luma32"], "luma96")
    g.node("Concat", [y, "luma2", "luma32", "luma96"], "moment_maps", axis=1)
    g.node("GlobalAveragePool", ["moment_maps"], "moments4")
    g.node("Flatten", ["moments4"], "moments", axis=1)
    g.gemm("moments_floored", "moments", np.eye(4), MOMENT_FLOOR)
    g.node("Log", ["moments_floored"], "log_moments")

    # Chroma over luma: |Cb| + |Cr| as Relu of both signs, averaged, over the floored mean luma.
    signed = [CHROMA[0], [-v for v in CHROMA[0]], CHROMA[1], [-v for v in CHROMA[1]]]
    g.inits += [const("chroma_w", np.array(signed).reshape(4, 3, 1, 1)), const("chroma_b", np.zeros(4)),
                const("chroma_sum_w", np.ones((1, 4, 1, 1))), const("chroma_sum_b", np.zeros(1))]
    g.node("Conv", [rgb, "chroma_w", "chroma_b"], "chroma_signed", kernel_shape=[1, 1])
    g.node("Relu", ["chroma_signed"], "chroma_parts")
    g.node("Conv", ["chroma_parts", "chroma_sum_w", "chroma_sum_b"], "chroma_map", kernel_shape=[1, 1])
    g.node("GlobalAveragePool", ["chroma_map"], "chroma_mean4")
    g.node("Flatten", ["chroma_mean4"], "chroma_mean", axis=1)
    g.gemm("luma_mean", "moments", column([1.0, 0.0, 0.0, 0.0]), [MOMENT_FLOOR[0]])
    g.node("Div", ["chroma_mean", "luma_mean"], "chroma_ratio")
    g.gemm("colour_gate_pre", "chroma_ratio", [[1.0 / CHROMA_GATE[1]]], [-CHROMA_GATE[0] / CHROMA_GATE[1]])
    gate = g.node("Sigmoid", ["colour_gate_pre"], "colour_gate")

    # Light level: sigmoid((aeLV - 60) / 12), from aeLV / 140 in element 0.
    g.gemm("light_pre", "stats", column(stat_column(net, "aelv", 140.0 / LIGHT_LV[1])), [-LIGHT_LV[0] / LIGHT_LV[1]])
    g.node("Sigmoid", ["light_pre"], "light")

    # Lift: the white level's shortfall, softplus, scaled by the rate and the light, then tanh.
    g.gemm("white_gap", "log_moments", column([0.0, 0.0, -1.0 / (WHITE_POWER * KNEE), 0.0]), [net["white"] / KNEE])
    g.node("Softplus", ["white_gap"], "white_soft")
    g.gemm("lift_wanted", "white_soft", [[net["rate"] * KNEE]], [0.0])
    g.node("Mul", ["lift_wanted", "light"], "lift_lit")
    g.node("Tanh", ["lift_lit"], "lift_raw")
    g.gemm("lift_key_pre", "log_moments", column([-1.0 / LIFT_KEY_WIDTH, 0.0, 0.0, 0.0]),
           [LN_LIFT_KEY_REF / LIFT_KEY_WIDTH])
    g.node("Sigmoid", ["lift_key_pre"], "lift_key")
    up = g.node("Mul", ["lift_raw", "lift_key"], "up_global")

    if net["face"]:
        pool = w // MASK_W
        g.node("AveragePool", [y], "luma_cells", kernel_shape=[pool, pool], strides=[pool, pool])
        mask = g.clamp01("mask", "face_mask", 1)
        g.node("Mul", ["luma_cells", mask], "face_luma")
        g.node("Concat", ["face_luma", mask], "face_maps", axis=1)
        g.node("GlobalAveragePool", ["face_maps"], "face_sums4")
        g.node("Flatten", ["face_sums4"], "face_sums", axis=1)
        g.gemm("face_sum", "face_sums", column([1.0, 0.0]), [0.0])
        g.gemm("face_area", "face_sums", column([0.0, 1.0]), [FACE_AREA_FLOOR])
        g.node("Div", ["face_sum", "face_area"], "face_mean")
        g.gemm("face_mean_floored", "face_mean", [[1.0]], [FACE_FLOOR])
        g.node("Log", ["face_mean_floored"], "face_log")
        g.gemm("face_gap", "face_log", [[-1.0 / FACE_KNEE]], [LN_FACE_TARGET / FACE_KNEE])
        g.node("Softplus", ["face_gap"], "face_soft")
        g.gemm("face_wanted", "face_soft", [[FACE_RATE * FACE_KNEE]], [0.0])
        g.node("Tanh", ["face_wanted"], "face_lift")
        # Presence: tanh of the area (the floor subtracted back), 0 without a face.
        g.gemm("face_presence_pre", "face_sums", column([0.0, FACE_AREA_RATE]), [0.0])
        g.node("Tanh", ["face_presence_pre"], "face_presence")
        g.node("Mul", ["face_lift", "face_presence"], "up_face")
        up = g.node("Max", ["up_global", "up_face"], "up")

    # Over-exposure: the share at clipping and the key above the brightest normal one (gated by
    # colour), combined as 1 - (1 - clip) (1 - key), within what the lift leaves; shared between the
    # two darkening patterns by the colour gate.
    g.gemm("clip_share", "moments", column([0.0, 0.0, 0.0, net["over"]]), [0.0])
    g.node("Tanh", ["clip_share"], "clip")
    g.gemm("key_gap", "log_moments", column([1.0 / KEY_KNEE, 0.0, 0.0, 0.0]), [-LN_KEY_REF / KEY_KNEE])
    g.node("Softplus", ["key_gap"], "key_soft")
    g.gemm("key_wanted", "key_soft", [[net["key"] * KEY_KNEE]], [0.0])
    g.node("Tanh", ["key_wanted"], "key_raw")
    g.node("Mul", ["key_raw", gate], "key")
    g.gemm("clip_left", "clip", [[-1.0]], [1.0])
    g.gemm("key_left", "key", [[-1.0]], [1.0])
    g.node("Mul", ["clip_left", "key_left"], "exposure_kept")
    g.gemm("over_exposure", "exposure_kept", [[-1.0]], [1.0])
    g.gemm("lift_left", up, [[-1.0]], [1.0])
    g.node("Mul", ["over_exposure", "lift_left"], "down")
    darken = g.node("Mul", ["down", gate], "darken")
    if "shoulder" in net:
        # Its own drive, from the clipped share, in the same room: (1 - up) (1 - gate).
        for p in (128, 256, 512):
            g.node("Mul", ["luma%d" % (p // 2), "luma%d" % (p // 2)], "luma%d" % p)
        g.node("GlobalAveragePool", ["luma512"], "clipped4")
        g.node("Flatten", ["clipped4"], "clipped", axis=1)
        sharp, soft = net["shoulder"]
        g.gemm("clipped_pre", "clipped", [[sharp]], [0.0])
        g.node("Tanh", ["clipped_pre"], "clipped_drive")
        g.gemm("near_white_pre", "moments", column([0.0, 0.0, 0.0, soft]), [0.0])
        g.node("Tanh", ["near_white_pre"], "near_white_drive")
        g.gemm("clipped_left", "clipped_drive", [[-1.0]], [1.0])
        g.gemm("near_white_left", "near_white_drive", [[-1.0]], [1.0])
        g.node("Mul", ["clipped_left", "near_white_left"], "shoulder_kept")
        g.gemm("shoulder_wanted", "shoulder_kept", [[-1.0]], [1.0])
        g.node("Mul", ["shoulder_wanted", "lift_left"], "shoulder_room")
        g.gemm("gate_left", gate, [[-1.0]], [1.0])
        shoulder = g.node("Mul", ["shoulder_room", "gate_left"], "shoulder")
    else:
        shoulder = g.node("Sub", ["down", "darken"], "shoulder")

    # Contrast: positive for flat pictures, less in low light (less noise amplified).
    g.gemm("contrast_gap", "log_moments", column([2.0 * CONTRAST_RATE, -CONTRAST_RATE, 0.0, 0.0]),
           [CONTRAST_RATE * CONTRAST_TARGET])
    g.node("Tanh", ["contrast_gap"], "contrast_raw")
    g.gemm("contrast_light", "light", [[0.4]], [0.6])
    contrast = g.node("Mul", ["contrast_raw", "contrast_light"], "contrast_lit")
    if "evdiff" in kinds:
        g.gemm("evd_pre", "stats", column(stat_column(net, "evdiff", EVDIFF_SQUASH)), [-0.5 * EVDIFF_SQUASH])
        g.node("Sigmoid", ["evd_pre"], "evd")
        g.gemm("contrast_evd", "evd", [[0.1]], [0.9])
        contrast = g.node("Mul", [contrast, "contrast_evd"], "contrast_evd_scaled")

    g.node("Concat", [up, darken, shoulder, contrast], "drives", axis=1)
    tw, tb = tone_weights(net)
    g.gemm("tone", "drives", tw, tb)
    g.gemm("saturation", "drives", np.zeros((len(DRIVES), 2 * CS_POINTS)),
           np.full(2 * CS_POINTS, saturation_output(net)))
    g.node("Concat", ["saturation", "tone"], "curves", axis=1)

    outputs = [helper.make_tensor_value_info("curves", TensorProto.FLOAT, [1, OUT_LEN])]
    graph = helper.make_graph(g.nodes, "korvel_ltm_%d" % net["index"], inputs, outputs, g.inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)],
                              producer_name="korvel-make-reference-models", producer_version="5")
    model.ir_version = 6
    onnx.checker.check_model(model)
    return model


# ----------------------------------------------------------------------------------------------
# Forward pass (float64) for the probes of the OpenCV check and for the summary
# ----------------------------------------------------------------------------------------------
def softplus(v):
    return max(v, 0.0) + math.log1p(math.exp(-abs(v)))


def sigmoid(v):
    return 1.0 / (1.0 + math.exp(-v))


def drives(net, img, stats, mask):
    """The drives (up, darken, shoulder, contrast) for img (3, h, w) clamped to [0, 1], stats
    (len(kinds),), mask (MASK_H, MASK_W)."""
    kinds = net["stats"]
    y = np.clip(LUMA[0] * img[0] + LUMA[1] * img[1] + LUMA[2] * img[2], 0.0, 1.0)
    m = [y.mean(), (y ** 2).mean(), (y ** WHITE_POWER).mean(), (y ** CLIP_POWER).mean()]
    lm = [math.log(m[k] + MOMENT_FLOOR[k]) for k in range(3)]  # the clip share is used as it is
    chroma = sum(np.abs(sum(c[j] * img[j] for j in range(3))).mean() for c in CHROMA)
    gate = sigmoid((chroma / (m[0] + MOMENT_FLOOR[0]) - CHROMA_GATE[0]) / CHROMA_GATE[1])
    light = sigmoid((stats[kinds.index("aelv")] * 140.0 - LIGHT_LV[0]) / LIGHT_LV[1])
    up = math.tanh(light * net["rate"] * KNEE * softplus((net["white"] - lm[2] / WHITE_POWER) / KNEE))
    up *= sigmoid((LN_LIFT_KEY_REF - lm[0]) / LIFT_KEY_WIDTH)
    if net["face"]:
        h, w = y.shape
        pool = net["w"] // MASK_W
        cells = y.reshape(h // pool, pool, w // pool, pool).mean(axis=(1, 3))
        mk = np.clip(mask, 0.0, 1.0)
        area = mk.mean()
        f = (cells * mk).mean() / (area + FACE_AREA_FLOOR)
        face = math.tanh(FACE_RATE * FACE_KNEE * softplus((LN_FACE_TARGET - math.log(f + FACE_FLOOR)) / FACE_KNEE))
        up = max(up, face * math.tanh(FACE_AREA_RATE * area))
    clip = math.tanh(net["over"] * m[3])
    key = math.tanh(net["key"] * KEY_KNEE * softplus((lm[0] - LN_KEY_REF) / KEY_KNEE)) * gate
    down = (1.0 - (1.0 - clip) * (1.0 - key)) * (1.0 - up)
    contrast = math.tanh(CONTRAST_RATE * (CONTRAST_TARGET - (lm[1] - 2.0 * lm[0]))) * (0.6 + 0.4 * light)
    if "evdiff" in kinds:
        contrast *= 0.9 + 0.1 * sigmoid(EVDIFF_SQUASH * (stats[kinds.index("evdiff")] - 0.5))
    shoulder = down - down * gate
    if "shoulder" in net:
        sharp, soft = net["shoulder"]
        kept = (1.0 - math.tanh(sharp * (y ** 512).mean())) * (1.0 - math.tanh(soft * m[3]))
        shoulder = (1.0 - kept) * (1.0 - up) * (1.0 - gate)
    return up, down * gate, shoulder, contrast


def forward(net, img, stats, mask):
    """The 99 outputs for one input: img (3, h, w), stats (len(kinds),), mask (MASK_H, MASK_W)."""
    d = np.array(drives(net, np.clip(img, 0.0, 1.0), stats, mask))
    tw, tb = tone_weights(net)
    tone = d @ tw + tb
    sat = np.full(2 * CS_POINTS, saturation_output(net))
    return np.concatenate([sat, tone])


def probe_input(net):
    """A deterministic, textured probe: a ramp with blocks, a skin-toned face for network 1."""
    h, w = net["h"], net["w"]
    u = np.arange(w)[None, :] / float(w)
    v = np.arange(h)[:, None] / float(h)
    lum = 0.05 + 0.4 * u * v + 0.1 * ((np.arange(w)[None, :] // 16 + np.arange(h)[:, None] // 16) % 2)
    img = np.stack([lum * 1.05, lum, lum * 0.9])
    mask = np.zeros((MASK_H, MASK_W))
    if net["face"]:
        mask[10:24, 20:34] = 1.0
        pool = w // MASK_W
        img[:, 10 * pool:24 * pool, 20 * pool:34 * pool] = (0.2 * np.array([1.08, 0.97, 0.88]))[:, None, None]
    img = np.floor(np.clip(img, 0.0, 255.0 / 256.0) * 256.0) / 256.0
    stats = {"scene": 1.0 / 3.0, "aelv": 150.0 / 140.0, "evdiff": 0.5}
    return img, np.array([stats[k] for k in net["stats"]]), mask


def cooked_gain(net, out):
    return out[2 * CS_POINTS:] * net["gainCurve"] + net["biasCurve"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for the .onnx files")
    parser.add_argument("--probes", action="store_true", help="also write probe inputs and outputs")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for net in NETWORKS:
        model = build_graph(net)
        with open(os.path.join(args.out, net["file"]), "wb") as f:
            f.write(model.SerializeToString())
        img, stats, mask = probe_input(net)
        out = forward(net, img, stats, mask)
        if not args.quiet:
            low, high = gain_limits(net)
            gain = cooked_gain(net, out)
            print("%s: gain limits [%.3f, %.3f]; probe gain at black %.3f, at 0.25 %.3f, at white %.4f"
                  % (net["file"], low, high, gain[0], gain[16], gain[64]))
        if args.probes:
            base = os.path.join(args.out, os.path.splitext(net["file"])[0])
            arrays = [img, stats, mask, out]
            for suffix, array in zip(["image", "stats", "mask", "expected"], arrays):
                np.asarray(array, dtype="<f4").tofile(base + "." + suffix + ".f32")
    return 0


if __name__ == "__main__":
    sys.exit(main())
