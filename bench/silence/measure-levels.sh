#!/usr/bin/env bash
# Measures what the silence floor has to tell apart: the loudest 512-sample
# window (32 ms at 16 kHz) of espeak-ng speech at its normal level and at
# -20 dB, of true silence and of a quiet room noise made with sox, each played
# through the test desktop's virtual microphone and recorded from it.
# Needs the test desktop:  . "$(tests/desktop-env/desktop-env.sh start)"
#   bench/silence/measure-levels.sh
set -euo pipefail
: "${DESKTOP_ENV_MIC_SINK:?needs the test desktop (tests/desktop-env)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

espeak-ng -v de -w "$work/speech.wav" "Hallo, wir deployen heute nach Kubernetes und prüfen die Logs."
sox "$work/speech.wav" "$work/speech-20dB.wav" vol -20dB
sox -n -r 22050 -c 1 -b 16 "$work/silence.wav" trim 0 3
# A quiet room: pink noise about 50 dB under full scale with a little mains hum.
sox -n -r 22050 -c 1 -b 16 "$work/room.wav" synth 3 pinknoise vol -45dB synth 3 sine amod 50 lowpass 4000
sox -n -r 22050 -c 1 -b 16 "$work/room-loud.wav" synth 3 pinknoise vol -35dB lowpass 4000

measure() { # name wav
  local raw="$work/$1.f32"
  parec -d mic --rate=16000 --channels=1 --format=float32le --latency-msec=20 --raw > "$raw" &
  local rec=$!
  sleep 0.5
  paplay -d "$DESKTOP_ENV_MIC_SINK" "$2"
  sleep 0.3
  kill "$rec"; wait "$rec" 2>/dev/null || true
  /usr/bin/python3 - "$1" "$raw" <<'PY'
import sys, numpy as np
name, path = sys.argv[1], sys.argv[2]
x = np.fromfile(path, dtype=np.float32)
n = len(x) // 512 * 512
w = x[:n].reshape(-1, 512)
rms = np.sqrt((w.astype(np.float64) ** 2).mean(axis=1))
db = 20 * np.log10(np.maximum(rms, 1e-10))
print(f"{name:12s} windows {len(w):4d}  loudest {db.max():7.1f} dBFS  median {np.median(db):7.1f} dBFS")
PY
}

measure speech "$work/speech.wav"
measure speech-20dB "$work/speech-20dB.wav"
measure silence "$work/silence.wav"
measure room "$work/room.wav"
measure room-loud "$work/room-loud.wav"
