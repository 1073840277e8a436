#!/usr/bin/python3
"""Generates the five reference tone-curve models of assets/cnnmodel/.

Every model measures the luminance of its image input as a soft histogram, takes the statistics
input and (network 1) the luminance of the face-mask region as further features, and maps them
through a fixed random hidden layer to the 99 outputs with output weights fitted by ridge least
squares to the teacher curves of a deterministic set of synthetic scenes. README.md describes the
teacher, the scenes and the graph. The output is byte-for-byte reproducible:

    /usr/bin/python3 tools/models/make_reference_models.py --out assets/cnnmodel

With --probes, a probe input and the output this script's own forward pass gives for it are
written beside each model (raw little-endian float32), for the OpenCV check in this folder.
"""
import argparse
import os
import sys

# One BLAS thread: the fitted weights must not depend on how a product was split across threads.
os.environ["OPENBLAS_NUM_THREADS"] = "1"
os.environ["OMP_NUM_THREADS"] = "1"

import numpy as np  # noqa: E402
import onnx  # noqa: E402
from onnx import TensorProto, helper, numpy_helper  # noqa: E402

TMS_POINTS = 65
CS_POINTS = 17
OUT_LEN = 2 * CS_POINTS + TMS_POINTS
HIST_BINS = 64
FACE_THRESHOLDS = 8
HIDDEN = 256
TRAIN_SCENES = 1200  # the face network takes twice as many: its face features need them
TRAIN_W, TRAIN_H = 112, 86  # one face-mask cell is 2 x 2 training pixels
MASK_W, MASK_H = 56, 43
LUMA = np.array([0.299, 0.587, 0.114], np.float64)

# What each network is (the configuration files in assets/cnnmodel/ match): image size, the
# statistics the input-cooking step writes (element 0 is aeLV / 140 for float inputs and always 0
# for 8-bit inputs, element 1 the scene index over its divisor, element 2 the exposure difference;
# a network run with one input has no statistics input at all), the output element type and the
# tone and saturation gains and biases of the configuration that cooks the output. The image input
# is RGB / 256 for every network: the runtime's pre-processing makes it so, and the engine fills
# the input of network 4 (no pre-processing) the same way.
NETWORKS = [
    dict(index=0, file="korvel_ltm_aioff.onnx", w=224, h=170, out="u8", stats=["zero", "scene"], face=False,
         gainCurve=2.25, biasCurve=0.4, gainCs=2.0, biasCs=0.5, slopeFloor=0.6, seed=1000),
    dict(index=1, file="korvel_ltm_aion.onnx", w=448, h=344, out="u16", stats=["zero", "scene"], face=True,
         gainCurve=3.0, biasCurve=0.25, gainCs=2.0, biasCs=0.5, slopeFloor=0.35, seed=1001, scenes=2400),
    dict(index=2, file="korvel_ltm_vivid.onnx", w=448, h=340, out="f32", stats=["aelv", "scene", "evdiff"],
         face=False, gainCurve=2.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, slopeFloor=0.35, seed=1002, vivid=True),
    dict(index=3, file="korvel_ltm_front.onnx", w=224, h=170, out="f32", stats=[], face=False,
         gainCurve=1.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, slopeFloor=0.35, seed=1003),
    dict(index=4, file="korvel_ltm_proffesional.onnx", w=256, h=192, out="f32", stats=["aelv", "scene", "evdiff"],
         face=False, gainCurve=1.0, biasCurve=0.0, gainCs=1.0, biasCs=0.0, slopeFloor=0.35, seed=1004),
]

# Teacher constants.
CLIP_LIMIT = 2.5        # histogram bins are clipped at 2.5 times the uniform share
HE_STRENGTH = 0.55      # share of the equalisation curve in the blend with the identity
GAIN_MIN, GAIN_MAX = 0.5, 2.6
FACE_TARGET = 0.42      # a face is lifted until its mean luminance maps at least here
NEUTRAL_CS = 1.5        # saturation value that leaves colour unchanged

X65 = np.arange(TMS_POINTS, dtype=np.float64) / (TMS_POINTS - 1)


# ----------------------------------------------------------------------------------------------
# Scenes
# ----------------------------------------------------------------------------------------------
def smooth_field(rng, w, h, octaves=3):
    u = np.linspace(0.0, 1.0, w)[None, :]
    v = np.linspace(0.0, 1.0, h)[:, None]
    field = np.zeros((h, w))
    for o in range(octaves):
        f = 2.0 ** o
        for _ in range(2):
            fx, fy = rng.uniform(0.5, 2.0, 2) * f
            px, py = rng.uniform(0, 2 * np.pi, 2)
            field += np.sin(2 * np.pi * fx * u + px) * np.sin(2 * np.pi * fy * v + py) / f
    field -= field.min()
    return field / max(field.max(), 1e-9)


def scene_pattern(rng, kind, w, h):
    """A luminance pattern in [0, 1] of one of six kinds."""
    u = np.linspace(0.0, 1.0, w)[None, :]
    v = np.linspace(0.0, 1.0, h)[:, None]
    if kind == 0:  # gradient at a random angle
        a = rng.uniform(0, 2 * np.pi)
        p = np.cos(a) * u + np.sin(a) * v
        p = (p - p.min()) / (p.max() - p.min())
    elif kind == 1:  # blobs on a background
        p = np.full((h, w), rng.uniform(0, 1))
        for _ in range(rng.integers(2, 9)):
            cx, cy, rx, ry = rng.uniform(0, 1), rng.uniform(0, 1), rng.uniform(0.05, 0.4), rng.uniform(0.05, 0.4)
            inside = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 < 1
            p = np.where(inside, rng.uniform(0, 1), p)
    elif kind == 2:  # backlit: bright sky over a darker foreground
        horizon = rng.uniform(0.2, 0.7)
        p = np.where(v < horizon, 0.85 + 0.15 * smooth_field(rng, w, h), 0.35 * smooth_field(rng, w, h))
    elif kind == 3:  # night: dark with a few lights
        p = 0.15 * smooth_field(rng, w, h)
        for _ in range(rng.integers(1, 12)):
            cx, cy, r = rng.uniform(0, 1), rng.uniform(0, 1), rng.uniform(0.01, 0.06)
            p = np.where((u - cx) ** 2 + (v - cy) ** 2 < r * r, 1.0, p)
    elif kind == 4:  # fog: low contrast
        p = 0.5 + rng.uniform(0.05, 0.2) * (smooth_field(rng, w, h) - 0.5)
    else:  # texture
        p = smooth_field(rng, w, h, octaves=4)
    return np.clip(p, 0.0, 1.0)


def render_scene(rng, w, h):
    """RGB in [0, 1], shaped (3, h, w), as 8-bit samples over 256 like the runtime delivers them."""
    kind = int(rng.integers(0, 6))
    p = scene_pattern(rng, kind, w, h)
    if rng.uniform() < 0.6:
        # An exposure: the pattern under a random gamma, scaled to a mean between deep shadow and
        # near white.
        key = float(np.exp(rng.uniform(np.log(0.03), np.log(0.85))))
        gamma = float(np.exp(rng.uniform(np.log(0.5), np.log(2.0))))
        lum = p ** gamma
        lum = lum * key / max(lum.mean(), 1e-6)
    else:
        # A band: the pattern spread over a random luminance range, from a narrow band anywhere
        # (dark, foggy, bright) to the full range of a well-exposed scene.
        lo, hi = np.sort(rng.uniform(0.0, 1.0, 2))
        if rng.uniform() < 0.3:
            lo, hi = rng.uniform(0.0, 0.1), rng.uniform(0.9, 1.0)
        lum = lo + (hi - lo) * p
    lum = lum + rng.normal(0, rng.uniform(0.0, 0.02), lum.shape)
    return colourise(rng, np.clip(lum, 0.0, 1.0))


def colourise(rng, lum):
    """Adds a colour cast by BT.601 full-range chroma so that the luminance convolution matters."""
    cu, cv = rng.uniform(-0.15, 0.15, 2)
    y = lum
    r = y + 1.402 * cv
    g = y - 0.344136 * cu - 0.714136 * cv
    b = y + 1.772 * cu
    rgb = np.clip(np.stack([r, g, b]), 0.0, 255.0 / 256.0)
    return np.floor(rgb * 256.0) / 256.0


def add_face(rng, img):
    """Paints a face region into the scene; returns the mask on the face-mask grid."""
    _, h, w = img.shape
    fw, fh = int(rng.integers(5, 24)), int(rng.integers(5, 20))
    fx, fy = int(rng.integers(0, MASK_W - fw)), int(rng.integers(0, MASK_H - fh))
    mask = np.zeros((MASK_H, MASK_W))
    mask[fy:fy + fh, fx:fx + fw] = 1.0
    sx, sy = w // MASK_W, h // MASK_H
    level = float(np.exp(rng.uniform(np.log(0.04), np.log(0.8))))
    region = img[:, fy * sy:(fy + fh) * sy, fx * sx:(fx + fw) * sx]
    texture = 0.85 + 0.3 * smooth_field(rng, region.shape[2], region.shape[1])
    skin = np.array([1.08, 0.97, 0.88])[:, None, None]
    img[:, fy * sy:(fy + fh) * sy, fx * sx:(fx + fw) * sx] = np.clip(level * texture * skin, 0.0, 255.0 / 256.0)
    return mask


def random_stats(rng, kinds, face):
    values = []
    for kind in kinds:
        if kind == "zero":
            values.append(0.0)
        elif kind == "aelv":
            values.append(rng.uniform(-20.0, 420.0) / 140.0)
        elif kind == "scene":
            choices = [0.0, 1.0 / 3.0] if face else [0.0, 0.25, 0.75]
            values.append(float(rng.choice(choices)))
        else:  # evdiff
            values.append(float(np.clip(rng.uniform(0.0, 1.2), 0.125, 1.0)))
    return np.array(values)


# ----------------------------------------------------------------------------------------------
# Teacher
# ----------------------------------------------------------------------------------------------
def equalisation_curve(lum):
    """Contrast-limited histogram equalisation: the transfer at the 65 curve points."""
    hist = np.histogram(lum, bins=TMS_POINTS - 1, range=(0.0, 1.0))[0].astype(np.float64) / lum.size
    clip = CLIP_LIMIT / (TMS_POINTS - 1)
    excess = np.maximum(hist - clip, 0.0).sum()
    hist = np.minimum(hist, clip) + excess / (TMS_POINTS - 1)
    return np.concatenate([[0.0], np.cumsum(hist)])


def teacher(net, img, stats, mask):
    """Target transfer increments (64) and the two saturation curves (17 each)."""
    lum = np.tensordot(LUMA, img, axes=1)
    strength = HE_STRENGTH
    gain_max = GAIN_MAX
    kinds = net["stats"]
    if "aelv" in kinds:  # less contrast amplification (and noise) in low light
        light = np.clip(stats[kinds.index("aelv")] * 140.0 / 200.0, 0.0, 1.0)
        strength *= 0.6 + 0.4 * light
    if "evdiff" in kinds:
        gain_max = 2.2 + 0.4 * stats[kinds.index("evdiff")]
    transfer = strength * equalisation_curve(lum) + (1.0 - strength) * X65
    if mask is not None and mask.sum() > 0:
        pooled = lum.reshape(MASK_H, lum.shape[0] // MASK_H, MASK_W, lum.shape[1] // MASK_W).mean(axis=(1, 3))
        face_mean = float((pooled * mask).sum() / mask.sum())
        at_face = float(np.interp(face_mean, X65, transfer))
        if 0.0 < at_face < FACE_TARGET:
            gamma = max(np.log(FACE_TARGET) / np.log(at_face), 0.45)
            transfer = transfer ** gamma
    gain = np.clip(transfer[1:] / X65[1:], GAIN_MIN, gain_max)
    transfer = np.concatenate([[0.0], gain * X65[1:]])
    floor = net["slopeFloor"] / (TMS_POINTS - 1)
    for i in range(1, TMS_POINTS):
        transfer[i] = max(transfer[i], transfer[i - 1] + floor)
    gain = np.concatenate([[transfer[1] / X65[1]], transfer[1:] / X65[1:]])
    at_cs = np.interp(np.arange(CS_POINTS) / (CS_POINTS - 1.0), X65, gain)
    boost = 1.0
    if "scene" in kinds:
        boost += 0.15 * stats[kinds.index("scene")]
    if net.get("vivid"):
        boost *= 1.15
    csp = np.clip(NEUTRAL_CS * (1.0 + 0.30 * (at_cs - 1.0)) * boost, 0.8, 2.4)
    csn = np.clip(NEUTRAL_CS * (1.0 + 0.20 * (at_cs - 1.0)) * boost, 0.8, 2.4)
    return np.diff(transfer), csp, csn


# ----------------------------------------------------------------------------------------------
# Graph constants and the forward pass that mirrors the ONNX graph
# ----------------------------------------------------------------------------------------------
def bin_centres():
    return (np.arange(HIST_BINS) + 0.5) / HIST_BINS


def face_thresholds():
    return np.arange(FACE_THRESHOLDS) / FACE_THRESHOLDS


def features(net, img, stats, mask, pool):
    """The feature vector exactly as the graph computes it (float64 here)."""
    lum = np.tensordot(LUMA, img, axes=1)
    weight = np.maximum(1.0 - np.abs(lum[None] - bin_centres()[:, None, None]) * HIST_BINS, 0.0)
    parts = [weight.mean(axis=(1, 2)), stats]
    if net["face"]:
        h, w = lum.shape
        pooled = lum.reshape(h // pool, pool, w // pool, pool).mean(axis=(1, 3))
        inside = (pooled + 1.0) * mask - 1.0
        face_hinge = np.maximum(inside[None] - face_thresholds()[:, None, None], 0.0).mean(axis=(1, 2))
        area = mask.mean()
        parts += [face_hinge / (area + 1e-6), [area]]
    return np.concatenate([np.asarray(p, np.float64).ravel() for p in parts])


def tms_matrix(net):
    """Transfer increments to the tone output: cumulative sum, divided by x, cooked back to v."""
    m = np.zeros((TMS_POINTS - 1, TMS_POINTS))
    for i in range(1, TMS_POINTS):
        m[:i, i] = 1.0 / (X65[i] * net["gainCurve"])
    m[:, 0] = m[:, 1]  # the gain at black equals the gain of the first step
    offset = np.full(TMS_POINTS, -net["biasCurve"] / net["gainCurve"])
    return m, offset


def fit(net):
    rng = np.random.default_rng(net["seed"])
    rows, targets = [], []
    for _ in range(net.get("scenes", TRAIN_SCENES)):
        img = render_scene(rng, TRAIN_W, TRAIN_H)
        mask = None
        if net["face"]:
            mask = add_face(rng, img) if rng.uniform() < 0.5 else np.zeros((MASK_H, MASK_W))
        stats = random_stats(rng, net["stats"], net["face"] and mask.sum() > 0)
        rows.append(features(net, img, stats, mask, TRAIN_W // MASK_W))
        delta, csp, csn = teacher(net, img, stats, mask)
        cs = np.concatenate([csp, csn])
        targets.append(np.concatenate([delta, (cs - net["biasCs"]) / net["gainCs"]]))
    feats = np.array(rows)
    target = np.array(targets)
    mean = feats.mean(axis=0)
    std = feats.std(axis=0)
    std[std < 1e-9] = 1.0
    w1 = rng.normal(0.0, 1.0 / np.sqrt(feats.shape[1]), (feats.shape[1], HIDDEN))
    b1 = rng.normal(0.0, 0.5, HIDDEN)
    # Standardisation folded into the first layer: h = relu(f @ W1' + b1').
    w1f = w1 / std[:, None]
    b1f = b1 - (mean / std) @ w1
    hidden = np.maximum(feats @ w1f + b1f, 0.0)
    design = np.concatenate([hidden, (feats - mean) / std, np.ones((len(feats), 1))], axis=1)
    ridge = 1e-3 * len(feats)
    gram = design.T @ design + ridge * np.eye(design.shape[1])
    gram[-1, -1] -= ridge  # the constant term is not shrunk
    beta = np.linalg.solve(gram, design.T @ target)
    wh = beta[:HIDDEN]
    wf = beta[HIDDEN:-1] / std[:, None]
    b2 = beta[-1] - (mean / std) @ beta[HIDDEN:-1]
    weights = dict(w1=w1f, b1=b1f, w2=np.concatenate([wh, wf]), b2=b2)
    weights = {k: v.astype(np.float32) for k, v in weights.items()}
    predicted = forward_head(net, weights, feats.astype(np.float32))
    return weights, predicted, target


def forward_head(net, weights, feats):
    """Features to the 99 outputs, in float32 like the graph."""
    f = feats.astype(np.float32)
    hidden = np.maximum(f @ weights["w1"] + weights["b1"], np.float32(0))
    z = np.concatenate([hidden, f], axis=1) @ weights["w2"] + weights["b2"]
    floor = np.float32(net["slopeFloor"] / (TMS_POINTS - 1))
    delta = np.maximum(z[:, :TMS_POINTS - 1] - floor, np.float32(0)) + floor
    m, offset = tms_matrix(net)
    tms = delta @ m.astype(np.float32) + offset.astype(np.float32)
    return np.concatenate([z[:, TMS_POINTS - 1:], tms], axis=1)


# ----------------------------------------------------------------------------------------------
# ONNX graph
# ----------------------------------------------------------------------------------------------
def const(name, array):
    return numpy_helper.from_array(np.ascontiguousarray(array, dtype=np.float32), name)


def build_graph(net, weights):
    h, w = net["h"], net["w"]
    c2 = len(net["stats"])
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, h, w])]
    if c2 > 0:
        inputs.append(helper.make_tensor_value_info("stats", TensorProto.FLOAT, [1, c2]))
    inits = []
    nodes = []

    def node(op, ins, outs, **attrs):
        nodes.append(helper.make_node(op, ins, outs, **attrs))

    # Soft histogram: bin k is the mean of max(0, 1 - |y - c_k| * HIST_BINS) over the image, a
    # triangle of half-width 1 / HIST_BINS around the bin centre c_k.
    centres = bin_centres()
    conv_w = np.tile((LUMA * HIST_BINS)[None, :], (HIST_BINS, 1)).reshape(HIST_BINS, 3, 1, 1)
    inits += [const("bin_w", conv_w), const("bin_b", -centres * HIST_BINS),
              const("tri_w", -np.ones((HIST_BINS, 1, 1, 1))), const("tri_b", np.ones(HIST_BINS))]
    node("Conv", ["image", "bin_w", "bin_b"], ["bin_distance_signed"], kernel_shape=[1, 1])
    node("Abs", ["bin_distance_signed"], ["bin_distance"])
    node("Conv", ["bin_distance", "tri_w", "tri_b"], ["bin_weight_raw"], kernel_shape=[1, 1], group=HIST_BINS)
    node("Relu", ["bin_weight_raw"], ["bin_weight"])
    node("GlobalAveragePool", ["bin_weight"], ["histogram4"])
    node("Flatten", ["histogram4"], ["histogram"], axis=1)
    feature_names = ["histogram", "stats"] if c2 > 0 else ["histogram"]
    if net["face"]:
        pool = w // MASK_W
        inputs.append(helper.make_tensor_value_info("face_mask", TensorProto.FLOAT, [1, 1, MASK_H, MASK_W]))
        inits += [const("luma_w", (LUMA).reshape(1, 3, 1, 1)), const("luma_b", np.zeros(1)),
                  const("one", np.ones(1)), const("minus_one", -np.ones(1)),
                  const("face_w", np.ones((FACE_THRESHOLDS, 1, 1, 1))), const("face_b", -face_thresholds()),
                  const("area_w", np.ones((FACE_THRESHOLDS, 1, 1, 1))),
                  const("area_b", np.full(FACE_THRESHOLDS, 1e-6)),
                  const("area1_w", np.ones((1, 1, 1, 1))), const("area1_b", np.zeros(1))]
        node("Conv", ["image", "luma_w", "luma_b"], ["luma"], kernel_shape=[1, 1])
        node("AveragePool", ["luma"], ["luma_cells"], kernel_shape=[pool, pool], strides=[pool, pool])
        # Cells outside the face become -1, below every face threshold.
        node("Add", ["luma_cells", "one"], ["luma_plus"])
        node("Mul", ["luma_plus", "face_mask"], ["face_plus"])
        node("Add", ["face_plus", "minus_one"], ["face_luma"])
        node("Conv", ["face_luma", "face_w", "face_b"], ["face_hinge_raw"], kernel_shape=[1, 1])
        node("Relu", ["face_hinge_raw"], ["face_hinge"])
        node("GlobalAveragePool", ["face_hinge"], ["face_hinge_mean4"])
        node("Flatten", ["face_hinge_mean4"], ["face_hinge_mean"], axis=1)
        node("Conv", ["face_mask", "area_w", "area_b"], ["area_rep"], kernel_shape=[1, 1])
        node("GlobalAveragePool", ["area_rep"], ["area_rep_mean4"])
        node("Flatten", ["area_rep_mean4"], ["area_rep_mean"], axis=1)
        node("Div", ["face_hinge_mean", "area_rep_mean"], ["face_features"])
        node("Conv", ["face_mask", "area1_w", "area1_b"], ["area1"], kernel_shape=[1, 1])
        node("GlobalAveragePool", ["area1"], ["area4"])
        node("Flatten", ["area4"], ["area"], axis=1)
        feature_names += ["face_features", "area"]
    node("Concat", feature_names, ["features"], axis=1)
    n_tms = TMS_POINTS - 1
    floor = net["slopeFloor"] / n_tms
    m, offset = tms_matrix(net)
    w2 = weights["w2"]
    # Gemm weights are stored as (outputs, inputs) with transB, the layout the importer expects.
    inits += [const("w1", weights["w1"].T), const("b1", weights["b1"]),
              const("w2_delta", w2[:, :n_tms].T), const("b2_delta", weights["b2"][:n_tms]),
              const("w2_cs", w2[:, n_tms:].T), const("b2_cs", weights["b2"][n_tms:]),
              const("minus_floor", np.full(n_tms, -floor)), const("floor", np.full(n_tms, floor)),
              const("tms_m", m), const("tms_offset", offset)]
    node("Gemm", ["features", "w1", "b1"], ["hidden_raw"], transB=1)
    node("Relu", ["hidden_raw"], ["hidden"])
    node("Concat", ["hidden", "features"], ["head_in"], axis=1)
    node("Gemm", ["head_in", "w2_cs", "b2_cs"], ["saturation"], transB=1)
    node("Gemm", ["head_in", "w2_delta", "b2_delta"], ["delta_raw"], transB=1)
    # Every transfer step is at least the floor, so the tone output never falls.
    node("Add", ["delta_raw", "minus_floor"], ["delta_shifted"])
    node("Relu", ["delta_shifted"], ["delta_above"])
    node("Add", ["delta_above", "floor"], ["delta"])
    node("MatMul", ["delta", "tms_m"], ["tms_scaled"])
    node("Add", ["tms_scaled", "tms_offset"], ["tone"])
    node("Concat", ["saturation", "tone"], ["curves"], axis=1)
    outputs = [helper.make_tensor_value_info("curves", TensorProto.FLOAT, [1, OUT_LEN])]
    graph = helper.make_graph(nodes, "korvel_ltm_%d" % net["index"], inputs, outputs, inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)],
                              producer_name="korvel-make-reference-models", producer_version="1")
    model.ir_version = 6
    onnx.checker.check_model(model)
    return model


# ----------------------------------------------------------------------------------------------
# Probes for the OpenCV check
# ----------------------------------------------------------------------------------------------
def probe(net, weights):
    rng = np.random.default_rng(net["seed"] + 7)
    img = render_scene(rng, net["w"], net["h"])
    mask = np.zeros((MASK_H, MASK_W))
    if net["face"]:
        mask = add_face(rng, img)
    stats = random_stats(rng, net["stats"], net["face"])
    model_img = img.astype(np.float32)
    pool = net["w"] // MASK_W if net["face"] else 1
    f = features(net, model_img.astype(np.float64), stats.astype(np.float32).astype(np.float64),
                 mask if net["face"] else None, pool)
    out = forward_head(net, weights, f[None, :])[0]
    return model_img, stats.astype(np.float32), mask.astype(np.float32), out.astype(np.float32)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for the .onnx files")
    parser.add_argument("--probes", action="store_true", help="also write probe inputs and outputs")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for net in NETWORKS:
        weights, predicted, target = fit(net)
        model = build_graph(net, weights)
        with open(os.path.join(args.out, net["file"]), "wb") as f:
            f.write(model.SerializeToString())
        if not args.quiet:
            m, offset = tms_matrix(net)
            true_tms = target[:, :TMS_POINTS - 1] @ m + offset
            err_tms = np.sqrt(np.mean((predicted[:, 2 * CS_POINTS:] - true_tms) ** 2)) * net["gainCurve"]
            err_cs = np.sqrt(np.mean((predicted[:, :2 * CS_POINTS] - target[:, TMS_POINTS - 1:]) ** 2)) * net["gainCs"]
            print("%s: rms gain error %.4f, saturation error %.4f" % (net["file"], err_tms, err_cs))
        if args.probes:
            base = os.path.join(args.out, os.path.splitext(net["file"])[0])
            for suffix, array in zip(["image", "stats", "mask", "expected"], probe(net, weights)):
                array.astype("<f4").tofile(base + "." + suffix + ".f32")
    return 0


if __name__ == "__main__":
    sys.exit(main())
