#!/usr/bin/python3
"""Writes small diacritization networks with the shapes of the real ones, whose answers are known.

The encoder gives each token a hidden state whose first member is the token id and whose second is
1 (read from the attention mask, so the mask is a real input); the head scores class k as
2*c_k*id - c_k*c_k, so each token takes the class whose centre c_k lies nearest its id. Centres:
fatha (13) at 20, kasra (14) at 38, damma (16) at 30; every other class far away. Besides the pair,
a head with 17 classes and one whose scores are NaN, for the runner's output checks.

usage: make_tashkeel_model.py OUTPUT_FOLDER
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

HIDDEN = 512
CLASSES = 18
CENTRES = {13: 20.0, 14: 38.0, 16: 30.0}
FAR = -1000.0


def save(graph, path):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, path)


def encoder(path):
    ids = helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"])
    mask = helper.make_tensor_value_info("attention_mask", TensorProto.BOOL, [1, 1, "n", "n"])
    hidden = helper.make_tensor_value_info("hidden", TensorProto.FLOAT, [1, "n", HIDDEN])
    spread = np.zeros((2, HIDDEN), dtype=np.float32)
    spread[0, 0] = 1.0
    spread[1, 1] = 1.0
    nodes = [
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["ids_f"], ["ids_col"], axes=[2]),
        helper.make_node("Cast", ["attention_mask"], ["mask_f"], to=TensorProto.FLOAT),
        # The mask's first column: 1 for every token.
        helper.make_node("Slice", ["mask_f", "starts", "ends", "axes"], ["mask_col"]),
        helper.make_node("Squeeze", ["mask_col"], ["ones"], axes=[1]),
        helper.make_node("Concat", ["ids_col", "ones"], ["pair"], axis=2),
        helper.make_node("MatMul", ["pair", "spread"], ["hidden"]),
    ]
    inits = [
        numpy_helper.from_array(spread, "spread"),
        numpy_helper.from_array(np.array([0], dtype=np.int64), "starts"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), "ends"),
        numpy_helper.from_array(np.array([3], dtype=np.int64), "axes"),
    ]
    save(helper.make_graph(nodes, "encoder", [ids, mask], [hidden], inits), path)


def head(path, classes=CLASSES, nan=False):
    weights = np.zeros((HIDDEN, classes), dtype=np.float32)
    for k in range(classes):
        c = CENTRES.get(k, FAR)
        weights[0, k] = 2.0 * c
        weights[1, k] = -c * c
    if nan:
        weights[1, 0] = np.nan
    x = helper.make_tensor_value_info("hidden", TensorProto.FLOAT, [1, "n", HIDDEN])
    y = helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "n", classes])
    nodes = [helper.make_node("MatMul", ["hidden", "weights"], ["logits"])]
    save(helper.make_graph(nodes, "head", [x], [y], [numpy_helper.from_array(weights, "weights")]), path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    encoder(os.path.join(out, "encoder.onnx"))
    head(os.path.join(out, "decoder.onnx"))
    head(os.path.join(out, "decoder_17.onnx"), classes=17)
    head(os.path.join(out, "decoder_nan.onnx"), nan=True)


if __name__ == "__main__":
    main()
