#!/usr/bin/python3
"""Generates the five reference tone-curve models of assets/cnnmodel/.

Every model is a closed-form exposure-aware tone mapper written as an ONNX graph: it measures its
image input (mean luminance, a soft white level, relative contrast), its statistics input and
(network 1) the face-mask region, turns them into a few bounded drives (tanh and sigmoid), and
maps the drives linearly onto the coefficients of a smooth curve family. README.md describes the
rule, the curve family and why the output is the same on every machine. The output is
byte-for-byte reproducible:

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

# Drives, each bounded: up (exposure or face lift, [0, 1)), down (over-exposure, [0, 1)), contrast
# ([-1, 1] times the light factor). Each moves the increments along its own pattern (summing to
# zero, so that T(1) stays 1).
LIFT = (0.37, -0.05, -0.15, -0.17)
LIFT_FACE = (0.43, -0.08, -0.17, -0.18)  # network 1: a dark face needs a gain of two at 0.15
LIFT_8BIT = (0.27, -0.07, -0.10, -0.10)  # network 0: every increment stays above the 8-bit floor
DARKEN = (-0.10, -0.02, 0.04, 0.08)
CONTRAST = (-0.03, 0.03, 0.03, -0.03)  # an S-curve for flat pictures, its inverse for harsh ones
CONTRAST_8BIT = (-0.02, 0.02, 0.02, -0.02)

# Exposure index s = ln(mean luma) + ln(white level), the white level being the 8th-power mean
# (y^8 averaged, to the power 1/8): a picture lacking both mid-tones and highlights is
# under-exposed, one with a low mean but real highlights is merely low-key.
# Logarithms are written as literals: a library logarithm may differ in its last bit between
# machines, a literal cannot.
EXPOSURE_LOW = -1.7719568419318752  # ln 0.17; below: lift, drive tanh(LIFT_RATE (EXPOSURE_LOW - s))
EXPOSURE_HIGH = -1.0216512475319814  # ln 0.36; above: darken, drive tanh(DARKEN_RATE (s - EXPOSURE_HIGH))
LIFT_RATE = 4.0
DARKEN_RATE = 1.2
# Contrast: r = ln(mean y^2) - 2 ln(mean y) = ln(1 + cv^2), cv the luma's coefficient of variation.
CONTRAST_TARGET = 0.1844027229977793  # ln(1 + 0.45^2)
CONTRAST_RATE = 3.0
MOMENT_FLOOR = (1.0 / 256.0, 1.0 / 65536.0, 1e-12)  # keeps every logarithm finite on black

# Face (network 1): f = mean luma over the mask; lifted while below FACE_TARGET, with a drive that
# takes over from the picture's own as the face's area grows past a few mask cells.
FACE_TARGET = 0.36
LN_FACE_TARGET = -1.0216512475319814  # ln 0.36
FACE_RATE = 2.5
FACE_FLOOR = 0.01
FACE_AREA_RATE = 300.0
FACE_AREA_FLOOR = 1e-3

# Saturation: cs = 0.8 + 1.6 sigmoid(z), neutral 1.5; z follows the tone gain at the point
# (colour thins when a curve lifts) and the scene index, as 1.5 (1 + k (g - 1)) (1 + 0.15 scene)
# linearised at neutral.
CS_LOW, CS_SPAN = 0.8, 1.6
CS_NEUTRAL = 1.5
CSP_TRACK, CSN_TRACK = 0.30, 0.20
SCENE_BOOST = 0.15
VIVID_BOOST = 0.15

# Statistics are squashed before use, so no value of any statistic can reach the curves unbounded.
SCENE_SQUASH = 6.0  # scene' = sigmoid(6 (scene - 0.5))
LIGHT_LV = (100.0, 40.0)  # light = sigmoid((aeLV - 100) / 40); contrast scaled by 0.6 + 0.4 light
EVDIFF_SQUASH = 4.0  # evd' = sigmoid(4 (evDiff - 0.5)); contrast scaled by 0.9 + 0.1 evd'

# What each network is (the configuration files in assets/cnnmodel/ match): image size, the
# statistics the input-cooking step writes (element 0 is aeLV / 140 for float inputs and always 0
# for 8-bit inputs, element 1 the scene index over its divisor, element 2 the exposure difference;
# a network run with one input has no statistics input at all), the output element type and the
# tone and saturation gains and biases of the configuration that cooks the output. The image input
# is RGB / 256 for every network: the runtime's pre-processing makes it so, and the engine fills
# the input of network 4 (no pre-processing) the same way.
NETWORKS = [
    dict(index=0, file="korvel_ltm_aioff.onnx", w=224, h=170, out="u8", stats=["zero", "scene"], face=False,
         gainCurve=1.7, biasCurve=0.5, gainCs=2.0, biasCs=0.5, lift=LIFT_8BIT, contrast=CONTRAST_8BIT),
    dict(index=1, file="korvel_ltm_aion.onnx", w=448, h=344, out="u16", stats=["zero", "scene"], face=True,
         gainCurve=3.0, biasCurve=0.1, gainCs=2.0, biasCs=0.5, lift=LIFT_FACE, contrast=CONTRAST),
    dict(index=2, file="korvel_ltm_vivid.onnx", w=448, h=340, out="f32", stats=["aelv", "scene", "evdiff"],
         face=False, gainCurve=2.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, lift=LIFT, contrast=CONTRAST,
         vivid=True),
    dict(index=3, file="korvel_ltm_front.onnx", w=224, h=170, out="f32", stats=[], face=False,
         gainCurve=1.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, lift=LIFT, contrast=CONTRAST),
    dict(index=4, file="korvel_ltm_proffesional.onnx", w=256, h=192, out="f32", stats=["aelv", "scene", "evdiff"],
         face=False, gainCurve=1.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, lift=LIFT, contrast=CONTRAST),
]
OUT_SCALE = {"u8": 255.0, "u16": 65535.0, "f32": None}
SLOPE_MAX = 3.0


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
    """The increments at every corner of the drives' box: their extremes bound the curve."""
    corners = []
    for up in (0.0, 1.0):
        for down in (0.0, 1.0):
            for contrast in (-1.0, 1.0):
                corners.append([NEUTRAL[k] + up * net["lift"][k] + down * DARKEN[k] + contrast * net["contrast"][k]
                                for k in range(4)])
    return corners


def gain_limits(net):
    flat = [d for corner in increment_corners(net) for d in corner]
    return 4.0 * min(flat), 4.0 * max(flat)


def check_family(net):
    """Refuses constants that would break a promise of the curve family for this network."""
    for pattern in (net["lift"], DARKEN, net["contrast"]):
        assert abs(sum(pattern)) < 1e-12, pattern
    low, high = gain_limits(net)
    assert low > 0.0 and high <= SLOPE_MAX, (low, high)
    scale = OUT_SCALE[net["out"]]
    if scale is not None:
        # The runtime clamps a quantised output to [0, 1]: the whole gain range must fit inside.
        assert net["biasCurve"] <= low and high <= net["biasCurve"] + net["gainCurve"], (low, high)
        # Rounding moves x * gain by at most x * step / 2 at each point, so two neighbours by less
        # than step together; the transfer's rise between them (at least low / 64) must exceed it.
        step = net["gainCurve"] / scale
        assert low / (TMS_POINTS - 1) > step * 1.05, (low, step)
        assert net["biasCs"] <= CS_LOW and CS_LOW + CS_SPAN <= net["biasCs"] + net["gainCs"]


def white_output(net):
    """The tone output at white: gain 1, rounded down onto the output grid so that it stays <= 1."""
    v = (1.0 - net["biasCurve"]) / net["gainCurve"]
    scale = OUT_SCALE[net["out"]]
    if scale is not None:
        v = math.floor(v * scale + 1e-9) / scale
    return v


# ----------------------------------------------------------------------------------------------
# Graph constants
# ----------------------------------------------------------------------------------------------
def drive_names(net):
    names = ["up", "down", "contrast"]
    if "scene" in net["stats"]:
        names.append("scene")
    return names


def tone_weights(net):
    """Gemm from the drives to the 65 tone outputs (value space of the configuration)."""
    names = drive_names(net)
    patterns = {"up": net["lift"], "down": DARKEN, "contrast": net["contrast"], "scene": (0.0, 0.0, 0.0, 0.0)}
    w = np.zeros((len(names), TMS_POINTS))
    b = np.zeros(TMS_POINTS)
    for i in range(TMS_POINTS):
        if i == TMS_POINTS - 1:
            b[i] = white_output(net)  # every pattern sums to zero: the gain at white is exactly 1
            continue
        b[i] = (gain_of(NEUTRAL, i) - net["biasCurve"]) / net["gainCurve"]
        for r, name in enumerate(names):
            w[r, i] = gain_of(patterns[name], i) / net["gainCurve"]
    return w, b


def saturation_weights(net):
    """Gemm from the drives to the 34 saturation pre-activations."""
    names = drive_names(net)
    neutral_share = (CS_NEUTRAL - CS_LOW) / CS_SPAN
    z0 = -0.25131442828090605  # ln(share / (1 - share)), the logit of the neutral share 0.4375
    assert abs(neutral_share - 0.4375) < 1e-15
    slope = CS_SPAN * neutral_share * (1.0 - neutral_share)  # d cs / d z at neutral
    patterns = {"up": net["lift"], "down": DARKEN, "contrast": net["contrast"]}
    w = np.zeros((len(names), 2 * CS_POINTS))
    b = np.zeros(2 * CS_POINTS)
    boost = VIVID_BOOST if net.get("vivid") else 0.0
    for half, track in enumerate((CSP_TRACK, CSN_TRACK)):
        for j in range(CS_POINTS):
            col = half * CS_POINTS + j
            point = j * (TMS_POINTS - 1) // (CS_POINTS - 1)
            b[col] = z0 + CS_NEUTRAL * (track * (gain_of(NEUTRAL, point) - 1.0) + boost) / slope
            for r, name in enumerate(names):
                if name == "scene":
                    w[r, col] = CS_NEUTRAL * SCENE_BOOST / slope
                else:
                    w[r, col] = CS_NEUTRAL * track * gain_of(patterns[name], point) / slope
    return w, b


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


def build_graph(net):
    check_family(net)
    h, w = net["h"], net["w"]
    kinds = net["stats"]
    g = Graph()
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, h, w])]
    if kinds:
        inputs.append(helper.make_tensor_value_info("stats", TensorProto.FLOAT, [1, len(kinds)]))
    if net["face"]:
        inputs.append(helper.make_tensor_value_info("face_mask", TensorProto.FLOAT, [1, 1, MASK_H, MASK_W]))

    # Luminance, clamped to [0, 1] so that no image can push a logarithm below its floor.
    g.inits += [const("rgb_luma_w", np.array(LUMA).reshape(1, 3, 1, 1)), const("rgb_luma_b", np.zeros(1))]
    g.node("Conv", ["image", "rgb_luma_w", "rgb_luma_b"], "luma_raw", kernel_shape=[1, 1])
    y = g.clamp01("luma", "luma_raw", 1)
    y2 = g.node("Mul", [y, y], "luma2")
    y4 = g.node("Mul", [y2, y2], "luma4")
    y8 = g.node("Mul", [y4, y4], "luma8")
    g.node("Concat", [y, y2, y8], "moment_maps", axis=1)
    g.node("GlobalAveragePool", ["moment_maps"], "moments4")
    g.node("Flatten", ["moments4"], "moments", axis=1)
    g.gemm("moments_floored", "moments", np.eye(3), MOMENT_FLOOR)
    g.node("Log", ["moments_floored"], "log_moments")

    # Exposure drives: relu of the distance outside [EXPOSURE_LOW, EXPOSURE_HIGH], then tanh.
    exposure = [[-1.0, 1.0], [0.0, 0.0], [-1.0 / 8.0, 1.0 / 8.0]]  # columns: below, above
    g.gemm("exposure_gap", "log_moments", exposure, [EXPOSURE_LOW, -EXPOSURE_HIGH])
    g.node("Relu", ["exposure_gap"], "exposure_out")
    g.gemm("exposure_scaled", "exposure_out", [[LIFT_RATE, 0.0], [0.0, DARKEN_RATE]], [0.0, 0.0])
    g.node("Tanh", ["exposure_scaled"], "exposure_drives")
    g.gemm("up_global", "exposure_drives", [[1.0], [0.0]], [0.0])
    g.gemm("down_global", "exposure_drives", [[0.0], [1.0]], [0.0])
    # Contrast drive: positive for flat pictures.
    g.gemm("contrast_gap", "log_moments", [[2.0 * CONTRAST_RATE], [-CONTRAST_RATE], [0.0]],
           [CONTRAST_RATE * CONTRAST_TARGET])
    contrast = g.node("Tanh", ["contrast_gap"], "contrast_raw")

    drives = {}
    if kinds:
        # Every statistic through a sigmoid: scene', light, evd'.
        cols = []
        squash_b = []
        names = []
        if "scene" in kinds:
            col = np.zeros(len(kinds))
            col[kinds.index("scene")] = SCENE_SQUASH
            cols.append(col)
            squash_b.append(-0.5 * SCENE_SQUASH)
            names.append("scene")
        if "aelv" in kinds:
            col = np.zeros(len(kinds))
            col[kinds.index("aelv")] = 140.0 / LIGHT_LV[1]
            cols.append(col)
            squash_b.append(-LIGHT_LV[0] / LIGHT_LV[1])
            names.append("light")
        if "evdiff" in kinds:
            col = np.zeros(len(kinds))
            col[kinds.index("evdiff")] = EVDIFF_SQUASH
            cols.append(col)
            squash_b.append(-0.5 * EVDIFF_SQUASH)
            names.append("evd")
        squash_w = np.stack(cols, axis=1)
        g.gemm("stats_pre", "stats", squash_w, squash_b)
        g.node("Sigmoid", ["stats_pre"], "stats_squashed")
        for n, name in enumerate(names):
            pick = np.zeros((len(names), 1))
            pick[n, 0] = 1.0
            g.gemm("stat_" + name, "stats_squashed", pick, [0.0])
        if "scene" in names:
            drives["scene"] = "stat_scene"
        if "light" in names:
            # Less contrast amplification (and noise) in low light.
            g.gemm("contrast_light", "stat_light", [[0.4]], [0.6])
            contrast = g.node("Mul", [contrast, "contrast_light"], "contrast_lit")
            g.gemm("contrast_evd", "stat_evd", [[0.1]], [0.9])
            contrast = g.node("Mul", [contrast, "contrast_evd"], "contrast_evd_scaled")
    up, down = "up_global", "down_global"
    if net["face"]:
        pool = w // MASK_W
        g.node("AveragePool", [y], "luma_cells", kernel_shape=[pool, pool], strides=[pool, pool])
        mask = g.clamp01("mask", "face_mask", 1)
        g.node("Mul", ["luma_cells", mask], "face_luma")
        g.node("Concat", ["face_luma", mask], "face_maps", axis=1)
        g.node("GlobalAveragePool", ["face_maps"], "face_sums4")
        g.node("Flatten", ["face_sums4"], "face_sums", axis=1)
        g.gemm("face_sum", "face_sums", [[1.0], [0.0]], [0.0])
        g.gemm("face_area", "face_sums", [[0.0], [1.0]], [FACE_AREA_FLOOR])
        g.node("Div", ["face_sum", "face_area"], "face_mean")
        g.gemm("face_mean_floored", "face_mean", [[1.0]], [FACE_FLOOR])
        g.node("Log", ["face_mean_floored"], "face_log")
        g.gemm("face_gap", "face_log", [[-FACE_RATE]], [FACE_RATE * LN_FACE_TARGET])
        g.node("Relu", ["face_gap"], "face_gap_pos")
        g.node("Tanh", ["face_gap_pos"], "face_lift")
        # Presence: tanh of the area (the floor subtracted back), 0 without a face.
        g.gemm("face_presence_pre", "face_sums", [[0.0], [FACE_AREA_RATE]], [0.0])
        g.node("Tanh", ["face_presence_pre"], "face_presence")
        g.gemm("face_absence", "face_presence", [[-1.0]], [1.0])
        g.node("Mul", ["up_global", "face_absence"], "up_scene_share")
        g.node("Mul", ["face_lift", "face_presence"], "up_face_share")
        up = g.node("Add", ["up_scene_share", "up_face_share"], "up_blend")
        down = g.node("Mul", ["down_global", "face_absence"], "down_blend")
    drives.update(up=up, down=down, contrast=contrast)
    g.node("Concat", [drives[name] for name in drive_names(net)], "drives", axis=1)

    tw, tb = tone_weights(net)
    g.gemm("tone", "drives", tw, tb)
    sw, sb = saturation_weights(net)
    g.gemm("saturation_pre", "drives", sw, sb)
    g.node("Sigmoid", ["saturation_pre"], "saturation_unit")
    scale = CS_SPAN / net["gainCs"]
    g.gemm("saturation", "saturation_unit", np.eye(2 * CS_POINTS) * scale,
           np.full(2 * CS_POINTS, (CS_LOW - net["biasCs"]) / net["gainCs"]))
    g.node("Concat", ["saturation", "tone"], "curves", axis=1)

    outputs = [helper.make_tensor_value_info("curves", TensorProto.FLOAT, [1, OUT_LEN])]
    graph = helper.make_graph(g.nodes, "korvel_ltm_%d" % net["index"], inputs, outputs, g.inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)],
                              producer_name="korvel-make-reference-models", producer_version="2")
    model.ir_version = 6
    onnx.checker.check_model(model)
    return model


# ----------------------------------------------------------------------------------------------
# Forward pass (float64) for the probes of the OpenCV check and for the summary
# ----------------------------------------------------------------------------------------------
def forward(net, img, stats, mask):
    """The 99 outputs for one input: img (3, h, w), stats (len(kinds),), mask (MASK_H, MASK_W)."""
    kinds = net["stats"]
    y = np.clip(LUMA[0] * img[0] + LUMA[1] * img[1] + LUMA[2] * img[2], 0.0, 1.0)
    m = [y.mean() + MOMENT_FLOOR[0], (y ** 2).mean() + MOMENT_FLOOR[1], (y ** 8).mean() + MOMENT_FLOOR[2]]
    lm = [math.log(v) for v in m]
    s = lm[0] + lm[2] / 8.0
    up = math.tanh(LIFT_RATE * max(0.0, EXPOSURE_LOW - s))
    down = math.tanh(DARKEN_RATE * max(0.0, s - EXPOSURE_HIGH))
    contrast = math.tanh(CONTRAST_RATE * (CONTRAST_TARGET - (lm[1] - 2.0 * lm[0])))
    sig = lambda v: 1.0 / (1.0 + math.exp(-v))  # noqa: E731
    values = {}
    if "scene" in kinds:
        values["scene"] = sig(SCENE_SQUASH * (stats[kinds.index("scene")] - 0.5))
    if "aelv" in kinds:
        light = sig((stats[kinds.index("aelv")] * 140.0 - LIGHT_LV[0]) / LIGHT_LV[1])
        evd = sig(EVDIFF_SQUASH * (stats[kinds.index("evdiff")] - 0.5))
        contrast *= (0.6 + 0.4 * light) * (0.9 + 0.1 * evd)
    if net["face"]:
        h, w = y.shape
        pool = net["w"] // MASK_W
        cells = y.reshape(h // pool, pool, w // pool, pool).mean(axis=(1, 3))
        mk = np.clip(mask, 0.0, 1.0)
        area = mk.mean()
        f = (cells * mk).mean() / (area + FACE_AREA_FLOOR)
        lift = math.tanh(max(0.0, FACE_RATE * (LN_FACE_TARGET - math.log(f + FACE_FLOOR))))
        presence = math.tanh(FACE_AREA_RATE * area)
        up = up * (1.0 - presence) + lift * presence
        down = down * (1.0 - presence)
    values.update(up=up, down=down, contrast=contrast)
    d = np.array([values[name] for name in drive_names(net)])
    tw, tb = tone_weights(net)
    sw, sb = saturation_weights(net)
    tone = d @ tw + tb
    sat = (CS_LOW + CS_SPAN / (1.0 + np.exp(-(d @ sw + sb))) - net["biasCs"]) / net["gainCs"]
    return np.concatenate([sat, tone])


def probe_input(net):
    """A deterministic, textured probe: a ramp with blocks, a skin-toned face for network 1."""
    h, w = net["h"], net["w"]
    u = np.arange(w)[None, :] / float(w)
    v = np.arange(h)[:, None] / float(h)
    lum = 0.08 + 0.5 * u * v + 0.1 * ((np.arange(w)[None, :] // 16 + np.arange(h)[:, None] // 16) % 2)
    img = np.stack([lum * 1.05, lum, lum * 0.9])
    mask = np.zeros((MASK_H, MASK_W))
    if net["face"]:
        mask[10:24, 20:34] = 1.0
        pool = w // MASK_W
        img[:, 10 * pool:24 * pool, 20 * pool:34 * pool] = (0.2 * np.array([1.08, 0.97, 0.88]))[:, None, None]
    img = np.floor(np.clip(img, 0.0, 255.0 / 256.0) * 256.0) / 256.0
    stats = {"zero": 0.0, "scene": 1.0 / 3.0, "aelv": 150.0 / 140.0, "evdiff": 0.5}
    return img, np.array([stats[k] for k in net["stats"]]), mask


def cooked_gain(net, out):
    tone = out[2 * CS_POINTS:]
    scale = OUT_SCALE[net["out"]]
    if scale is not None:
        tone = np.floor(np.clip(tone, 0.0, 1.0) * scale + 0.5) / scale
    return tone * net["gainCurve"] + net["biasCurve"]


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
