#!/usr/bin/python3
"""Writes the tiny ONNX models of the runtime tests into this folder.

The probe models return what the runtime fed them, flattened and concatenated in input order, so a
test can compare the runtime's pre-processing and dequantisation with a direct computation. The
other models are ones the runtime must refuse at load. Run with Debian's python3-onnx and
python3-numpy: /usr/bin/python3 make_test_models.py [--out FOLDER]
"""
import argparse
import os

import onnx
from onnx import TensorProto, helper

OUT = os.path.dirname(os.path.abspath(__file__))
IMAGE = [1, 3, 4, 6]  # netInH 4, netInW 6
STATS = [1, 3]
MASK = [1, 1, 2, 5]  # faceMaskInH 2, faceMaskInW 5


def count(shape):
    total = 1
    for dim in shape:
        total *= dim
    return total


def value(name, shape, element=TensorProto.FLOAT):
    return helper.make_tensor_value_info(name, element, shape)


def save(name, nodes, inputs, outputs):
    graph = helper.make_graph(nodes, name, inputs, outputs)
    model = helper.make_model(graph, producer_name="make_test_models", opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, os.path.join(OUT, name + ".onnx"))


def probe(name, shapes):
    """Output: every input flattened to [1, n] and concatenated, in input order."""
    names = ["image", "statistics", "face"][: len(shapes)]
    nodes = [helper.make_node("Flatten", [n], [n + "_flat"], axis=1) for n in names]
    nodes.append(helper.make_node("Concat", [n + "_flat" for n in names], ["probe"], axis=1))
    total = sum(count(shape) for shape in shapes)
    save(name, nodes, [value(n, s) for n, s in zip(names, shapes)], [value("probe", [1, total])])


def main():
    global OUT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=OUT, help="folder to write the models to (default: this folder)")
    OUT = parser.parse_args().out
    os.makedirs(OUT, exist_ok=True)
    probe("probe_image", [IMAGE])
    probe("probe_image_stats", [IMAGE, STATS])
    probe("probe_all", [IMAGE, [1, 3, 1, 1], MASK])  # statistics in their four-dimensional form
    # Open spatial size: the runtime resolves it from the tensor at each run.
    save("probe_open_size", [helper.make_node("GlobalAveragePool", ["image"], ["probe"])],
         [value("image", [1, 3, "height", "width"])], [value("probe", [1, 3, 1, 1])])
    # Refused at load: an input the graph never reads, and an input that is not float32.
    save("unused_input", [helper.make_node("Flatten", ["image"], ["probe"], axis=1)],
         [value("image", IMAGE), value("statistics", STATS)], [value("probe", [1, count(IMAGE)])])
    save("integer_input", [helper.make_node("Cast", ["image"], ["probe"], to=TensorProto.FLOAT)],
         [value("image", STATS, TensorProto.INT64)], [value("probe", STATS)])


if __name__ == "__main__":
    main()
