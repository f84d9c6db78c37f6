#!/usr/bin/python3
"""Forge a synthetic ggml Parakeet TDT model file (seeded weights) that
whisper.cpp's parakeet library (tested with 1.9.1) loads and runs, and that
says exactly --text for any audio.

Layout (what the library's parakeet_model_load reads), all little-endian:
  u32 magic 0x67676d6c ("ggml")
  i32 x 15 hparams: n_vocab n_audio_ctx n_audio_state n_audio_head n_audio_layer
                    n_mels ftype n_fft subsampling_factor n_subsampling_channels
                    n_conv_kernel n_pred_dim n_pred_layers n_tdt_durations n_max_tokens
  i32 n_mel, i32 n_fb (= n_fft/2 + 1), f32[n_mel*n_fb] mel filters
  i32 n_window, f32[n_window] analysis window
  u32[n_tdt_durations] the durations (in encoder frames) the joint can predict
  i32 n_tokens, then per token: u32 len, bytes (SentencePiece pieces, U+2581 for a space)
  tensors until EOF: i32 n_dims, i32 name_len, i32 ttype (0=f32, 1=f16),
                     i32 ne[n_dims] (fastest dim first), name bytes, raw data
The blank token is id n_vocab, one past the vocabulary. LSTM gates are stored
in the order i, f, o, g, with the input bias folded into bias_h.

How the text comes out: the joint network's encoder projection is zero, so
the logits depend only on the prediction network, which sees only the last
emitted token. Each piece of the text is a token of its own; its embedding
(and that of the blank it starts from) is a one-hot vector, the LSTMs carry
it through (cell gate = identity, forget gate closed, no recurrence) and the
joint's output rows map "after piece k" to piece k+1 with a duration of
--piece-duration frames, and "after the last piece" to blank with the
longest duration. The encoder runs in full on seeded random weights (scaled
so that it stays finite), so the compute is that of a real model of the same
dimensions. Each piece needs --piece-duration encoder frames (80 ms each) of
audio, or one frame when that is 0 (at most n_max_tokens pieces per frame).

Sizes: "test" is the smallest that keeps tests quick; "v3" has the
dimensions of Parakeet TDT 0.6B v3 (use it with --f16 and quantise with the
library's parakeet-quantize for the published q4_0/q4_k shapes).

--q8_0 writes what the library's parakeet-quantize makes of the --f16 file
with type q8_0, byte for byte: header ftype 2007 (quantisation version 2), every
2-D tensor but the depthwise convolutions and the positional biases as ggml
type 8, rows of blocks of 32 values, each an f16 scale (the block's largest
magnitude / 127) and 32 int8 (value / scale, rounded half away from zero).
"""
import argparse
import re
import struct
import sys

import numpy as np

SPACE = "\u2581"

SIZES = {
    #        vocab  ctx   state heads layers sub_ch pred_dim
    "test": (64,    3000, 64,   2,    1,     8,     64),
    "v3":   (8192,  5000, 1024, 8,    24,    256,   640),
}
N_MELS, N_FFT, N_WINDOW = 128, 512, 400
SUBSAMPLING, CONV_KERNEL, PRED_LAYERS, MAX_TOKENS = 8, 9, 2, 10
DURATIONS = [0, 1, 2, 3, 4]
GGML_TYPE_Q8_0, FTYPE_Q8_0 = 8, 2 * 1000 + 7
# Tensors the quantiser keeps as they are.
KEEP_UNQUANTISED = re.compile(r"encoder\.layers\..+\.(conv\.depthwise_conv\.weight|self_attn\.pos_bias_[uv])")


def mel_filters(n_mels, n_fft, sr=16000):
    """Triangular filters on the HTK mel scale, shape (n_mels, n_fft//2 + 1); positive, so the log stays finite."""
    def hz_to_mel(f):
        return 2595.0 * np.log10(1.0 + f / 700.0)

    def mel_to_hz(m):
        return 700.0 * (10.0 ** (m / 2595.0) - 1.0)

    freqs = np.linspace(0, sr / 2, n_fft // 2 + 1)
    edges = mel_to_hz(np.linspace(0.0, hz_to_mel(sr / 2), n_mels + 2))
    lower = (freqs[None, :] - edges[:-2, None]) / np.maximum(edges[1:-1] - edges[:-2], 1e-6)[:, None]
    upper = (edges[2:, None] - freqs[None, :]) / np.maximum(edges[2:] - edges[1:-1], 1e-6)[:, None]
    return np.maximum(0.0, np.minimum(lower, upper)).astype(np.float32)


def text_pieces(text):
    """Word pieces with the SentencePiece space mark; trailing punctuation is a piece of its own.
    An empty text makes a model that hears nothing."""
    pieces = []
    for word in text.split():
        m = re.fullmatch(r"(.*?)([.,!?;:]*)", word)
        if m.group(1):
            pieces.append(SPACE + m.group(1))
        for i, p in enumerate(m.group(2)):
            pieces.append((SPACE if not m.group(1) and i == 0 else "") + p)
    return pieces


def filler_tokens(n, taken, rng):
    """n distinct pseudo-word pieces that are not already taken."""
    cons, vows = list("bcdfghklmnprstvwz"), list("aeiou")
    out = []
    while len(out) < n:
        w = "".join(cons[rng.integers(len(cons))] + vows[rng.integers(len(vows))] for _ in range(int(rng.integers(1, 4))))
        if rng.random() < 0.6:
            w = SPACE + w
        if w not in taken:
            taken.add(w)
            out.append(w)
    return out


def q8_0(data):
    """ggml's reference q8_0 quantisation of a 2-D f32 array, row by row."""
    if data.shape[1] % 32:
        raise SystemExit("q8_0 needs rows of a multiple of 32 values, not %d" % data.shape[1])
    blocks = data.reshape(-1, 32)
    scale = np.abs(blocks).max(axis=1) / np.float32(127)
    inverse = np.divide(np.float32(1), scale, out=np.zeros_like(scale), where=scale != 0)
    scaled = (blocks * inverse[:, None]).astype(np.float64)
    q = (np.sign(scaled) * np.floor(np.abs(scaled) + 0.5)).astype("<i1")
    out = np.empty(len(blocks), dtype=[("d", "<f2"), ("qs", "<i1", 32)])
    out["d"], out["qs"] = scale.astype(np.float16), q
    return out.tobytes()


class Writer:
    def __init__(self, f, f16, quantise=False):
        self.f, self.f16, self.quantise, self.count = f, f16 or quantise, quantise, 0

    def tensor(self, name, data, big=False):
        """data in PyTorch shape; big matrices are f16 when the file is, everything else f32."""
        f16 = self.f16 and big
        data = np.ascontiguousarray(data, dtype=np.float16 if f16 else np.float32)
        quantise = self.quantise and data.ndim == 2 and not KEEP_UNQUANTISED.fullmatch(name)
        nb = name.encode()
        self.f.write(struct.pack("<iii", data.ndim, len(nb), GGML_TYPE_Q8_0 if quantise else 1 if f16 else 0))
        self.f.write(struct.pack("<%di" % data.ndim, *reversed(data.shape)))
        self.f.write(nb)
        if quantise:
            self.f.write(q8_0(data.astype(np.float32)))
        else:
            self.f.write(data.astype(data.dtype.newbyteorder("<")).tobytes())
        self.count += 1


def forge(out, size, text, f16=False, seed=0, piece_duration=1, quantise=False):
    n_vocab, n_ctx, n, n_head, n_layer, sub_ch, dec = SIZES[size]
    rng = np.random.default_rng(seed)
    if piece_duration not in DURATIONS:
        raise SystemExit("--piece-duration must be one of %s" % DURATIONS)

    def normal(*shape, std=1.0):
        return rng.standard_normal(shape, dtype=np.float32) * np.float32(std)

    def linear(n_out, n_in):
        return normal(n_out, n_in, std=1.0 / np.sqrt(n_in))

    pieces = text_pieces(text)
    states = len(pieces) + 1                     # before the first piece, after each piece
    if states > dec:
        raise SystemExit("text too long for this size (%d pieces, at most %d)" % (len(pieces), dec - 1))
    specials = ["<unk>", "<s>", "</s>"]
    if len(specials) + len(pieces) > n_vocab:
        raise SystemExit("text too long for the vocabulary")
    piece_ids = list(range(len(specials), len(specials) + len(pieces)))
    vocab = specials + pieces
    vocab += filler_tokens(n_vocab - len(vocab), set(vocab), rng)
    blank = n_vocab

    with open(out, "wb") as f:
        f.write(struct.pack("<I", 0x67676D6C))
        f.write(struct.pack("<15i", n_vocab, n_ctx, n, n_head, n_layer, N_MELS, FTYPE_Q8_0 if quantise else 1 if f16 else 0, N_FFT,
                            SUBSAMPLING, sub_ch, CONV_KERNEL, dec, PRED_LAYERS, len(DURATIONS), MAX_TOKENS))
        filt = mel_filters(N_MELS, N_FFT)
        f.write(struct.pack("<ii", *filt.shape))
        f.write(filt.astype("<f4").tobytes())
        f.write(struct.pack("<i", N_WINDOW))
        f.write(np.hanning(N_WINDOW).astype("<f4").tobytes())
        f.write(struct.pack("<%dI" % len(DURATIONS), *DURATIONS))
        f.write(struct.pack("<i", len(vocab)))
        for t in vocab:
            b = t.encode("utf-8")
            f.write(struct.pack("<I", len(b)))
            f.write(b)

        w = Writer(f, f16, quantise)
        ones, zeros = np.ones(n, np.float32), np.zeros(n, np.float32)

        # Subsampling: three 3x3 stride-2 convolutions (the 2nd and 3rd depthwise, each followed by a pointwise one).
        n_pre = (N_MELS // SUBSAMPLING) * sub_ch
        w.tensor("encoder.pre_encode.out.weight", linear(n, n_pre), big=True)
        w.tensor("encoder.pre_encode.out.bias", zeros)
        bias = np.zeros((1, sub_ch, 1, 1), np.float32)
        for i, pointwise in ((0, False), (2, False), (3, True), (5, False), (6, True)):
            shape = (sub_ch, sub_ch, 1, 1) if pointwise else (sub_ch, 1, 3, 3)
            w.tensor("encoder.pre_encode.conv.%d.weight" % i, normal(*shape, std=1.0 / np.sqrt(shape[1] * shape[2] * shape[3])))
            w.tensor("encoder.pre_encode.conv.%d.bias" % i, bias)

        for i in range(n_layer):
            p = "encoder.layers.%d." % i
            for ff in ("1", "2"):
                w.tensor(p + "norm_feed_forward%s.weight" % ff, ones)
                w.tensor(p + "norm_feed_forward%s.bias" % ff, zeros)
                w.tensor(p + "feed_forward%s.linear1.weight" % ff, linear(4 * n, n), big=True)
                w.tensor(p + "feed_forward%s.linear2.weight" % ff, linear(n, 4 * n), big=True)
            w.tensor(p + "norm_conv.weight", ones)
            w.tensor(p + "norm_conv.bias", zeros)
            w.tensor(p + "conv.pointwise_conv1.weight", linear(2 * n, n), big=True)
            w.tensor(p + "conv.depthwise_conv.weight", normal(n, CONV_KERNEL, std=1.0 / np.sqrt(CONV_KERNEL)))
            w.tensor(p + "conv.batch_norm.weight", ones)
            w.tensor(p + "conv.batch_norm.bias", zeros)
            w.tensor(p + "conv.batch_norm.running_mean", zeros)
            w.tensor(p + "conv.batch_norm.running_var", ones)
            w.tensor(p + "conv.batch_norm.num_batches_tracked", np.zeros(1, np.float32))
            w.tensor(p + "conv.pointwise_conv2.weight", linear(n, n), big=True)
            w.tensor(p + "norm_self_att.weight", ones)
            w.tensor(p + "norm_self_att.bias", zeros)
            w.tensor(p + "self_attn.pos_bias_u", normal(n_head, n // n_head, std=0.02))
            w.tensor(p + "self_attn.pos_bias_v", normal(n_head, n // n_head, std=0.02))
            for m in ("q", "k", "v", "out", "pos"):
                w.tensor(p + "self_attn.linear_%s.weight" % m, linear(n, n), big=True)
            w.tensor(p + "norm_out.weight", ones)
            w.tensor(p + "norm_out.bias", zeros)

        # Prediction network: state s is the one-hot vector e_s.
        embed = np.zeros((n_vocab + 1, dec), np.float32)
        embed[blank, 0] = 1.0
        for k, token in enumerate(piece_ids):
            embed[token, k + 1] = 1.0
        w.tensor("decoder.prediction.embed.weight", embed, big=True)
        gate_bias = np.concatenate([np.full(dec, 20.0), np.full(dec, -20.0), np.full(dec, 20.0), np.zeros(dec)])
        for i in range(PRED_LAYERS):
            ih = np.zeros((4 * dec, dec), np.float32)
            ih[3 * dec:] = 4.0 * np.eye(dec, dtype=np.float32)      # cell gate carries the input
            w.tensor("decoder.prediction.dec_rnn.lstm.weight_ih_l%d" % i, ih, big=True)
            w.tensor("decoder.prediction.dec_rnn.lstm.weight_hh_l%d" % i, np.zeros((4 * dec, dec), np.float32), big=True)
            w.tensor("decoder.prediction.dec_rnn.lstm.bias_h_l%d" % i, gate_bias.astype(np.float32))

        # Joint: ignores the encoder; "after state s" picks the next piece (or blank) and a duration.
        w.tensor("joint.pred.weight", 10.0 * np.eye(dec, dtype=np.float32), big=True)
        w.tensor("joint.pred.bias", np.zeros(dec, np.float32))
        w.tensor("joint.enc.weight", np.zeros((dec, n), np.float32), big=True)
        w.tensor("joint.enc.bias", np.zeros(dec, np.float32))
        net = np.zeros((n_vocab + 1 + len(DURATIONS), dec), np.float32)
        piece_duration_row = n_vocab + 1 + DURATIONS.index(piece_duration)
        for s in range(states):
            if s < len(pieces):
                net[piece_ids[s], s] = 10.0
                net[piece_duration_row, s] = 10.0
            else:
                net[blank, s] = 10.0
                net[n_vocab + 1 + DURATIONS.index(max(DURATIONS)), s] = 10.0
        w.tensor("joint.joint_net.2.weight", net, big=True)
        w.tensor("joint.joint_net.2.bias", np.zeros(len(net), np.float32))

    expected = 12 + 29 * n_layer + 1 + 3 * PRED_LAYERS + 6
    assert w.count == expected, (w.count, expected)
    said = "".join(pieces).replace(SPACE, " ").strip()
    return said


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("size", choices=sorted(SIZES), help="dimensions")
    ap.add_argument("-o", "--out", required=True)
    ap.add_argument("--text", required=True, help="the words the model says")
    ap.add_argument("--f16", action="store_true", help="write the big matrices as f16 (else f32)")
    ap.add_argument("--q8_0", action="store_true", help="write the --f16 file quantised to q8_0")
    ap.add_argument("--seed", type=int, default=0)
    ap.add_argument("--piece-duration", type=int, default=1, help="encoder frames each piece takes")
    a = ap.parse_args()
    said = forge(a.out, a.size, a.text, f16=a.f16, seed=a.seed, piece_duration=a.piece_duration, quantise=a.q8_0)
    print("expected text:", said, file=sys.stderr)


if __name__ == "__main__":
    main()
