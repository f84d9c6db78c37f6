#!/usr/bin/env bash
# What the processor variants loaded at run time cost against whisper.cpp
# built for this very processor, from the same source:
#  - whisper-cli of the shared build (ggml's CPU variants, the best one for
#    this processor loaded at start, as Talvinko loads it) against whisper-cli
#    built with GGML_NATIVE (-march=native, less AMX, as Talvinko's builds were
#    before) and without AVX512-FP16 as well, on the forged tiny and base
#    models, a 5 s German clip, beam 5, two threads; rounds alternate between
#    the three; whisper.cpp's own times less the model's load;
#  - the start-up time the loading adds: `talvinko --version --verbose`
#    (loads the variants) against `talvinko --version` (loads none).
#   bench/recognition/variant-vs-native.sh [BUILD-DIR] [ROUNDS]
# Builds the native whisper-clis once into BUILD-DIR/bench-native-whisper* and
# the forged models through the tree's bench_recognition_model targets.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$ROOT/build}" && pwd)"
rounds=${2:-7}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
deps=$(cache TALVINKO_DEPS_DIR)
variant_cli=$(cache TALVINKO_WHISPER_CLI)
native="$build/bench-native-whisper"
models="$build/bench/recognition/models"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target bench_recognition_model bench_recognition_model_base talvinko >/dev/null
# native: -march=native less AMX, as Talvinko was built before; native-nofp16
# also without AVX512-FP16, which no CPU variant of ggml uses (half-precision
# arithmetic, Xeons since Sapphire Rapids only): the same instructions the
# best variant has.
build_native() {
  local dir=$1 flags=$2
  [[ -x $dir/bin/whisper-cli ]] && return
  echo "building whisper-cli for this processor (once): $flags ..." >&2
  cmake -S "$deps/whisper.cpp" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DGGML_NATIVE=ON -DWHISPER_BUILD_TESTS=OFF -DWHISPER_BUILD_SERVER=OFF -DWHISPER_SDL2=OFF -DWHISPER_CURL=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
  cmake --build "$dir" --target whisper-cli >/dev/null
}
build_native "$native" "-mno-amx-tile -mno-amx-int8 -mno-amx-bf16"
build_native "$native-nofp16" "-mno-amx-tile -mno-amx-int8 -mno-amx-bf16 -mno-avx512fp16"

espeak-ng -v de -w "$work/speech.wav" \
  "Grüße aus Köln, wir deployen heute nach Kubernetes und prüfen danach die Protokolle." 2>/dev/null
sox "$work/speech.wav" -r 16000 -c 1 -b 16 "$work/clip.wav"
printf 'clip: %s s\n' "$(soxi -D "$work/clip.wav")"

# whisper.cpp's total less the model's load, then its mel, sample, encode
# and batched decode times, in ms.
run_cli() {
  local cli=$1 model=$2 log="$work/cli.log"
  OMP_WAIT_POLICY=PASSIVE "$cli" -m "$model" -f "$work/clip.wav" -l de -bs 5 -t 2 -nt >/dev/null 2>"$log"
  awk '/ time =/ {for (i = 1; i <= NF; i++) if ($i == "=") t[$(i-2)] = $(i+1)}
       END {printf "%.1f %.1f %.1f %.1f %.1f\n", t["total"]-t["load"], t["mel"], t["sample"], t["encode"], t["batchd"]}' "$log"
}
# The median of column $1.
median_of() { awk -v c="$1" '{print $c}' | median; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

loaded=$("$build/src/shell/talvinko" --version --verbose | sed -n 2p)
echo "variant build: $loaded"
printf '\n| model | variants (ms) | native (ms) | variants / native | native less AVX512-FP16 (ms) | variants / it |\n'
printf '|---|---|---|---|---|---|\n'
parts=""
for size in tiny base; do
  model="$models/$size-text.bin"
  : >"$work/v"; : >"$work/n"; : >"$work/h"
  for cli in "$variant_cli" "$native/bin/whisper-cli" "$native-nofp16/bin/whisper-cli"; do run_cli "$cli" "$model" >/dev/null; done
  for ((i = 0; i < rounds; i++)); do
    run_cli "$variant_cli" "$model" >>"$work/v"
    run_cli "$native/bin/whisper-cli" "$model" >>"$work/n"
    run_cli "$native-nofp16/bin/whisper-cli" "$model" >>"$work/h"
  done
  v=$(median_of 1 <"$work/v"); n=$(median_of 1 <"$work/n"); h=$(median_of 1 <"$work/h")
  printf '| %s | %s | %s | %s | %s | %s |\n' "$size" "$v" "$n" "$(awk -v v="$v" -v n="$n" 'BEGIN {printf "%.3f", v/n}')" \
    "$h" "$(awk -v v="$v" -v n="$h" 'BEGIN {printf "%.3f", v/n}')"
  for f in v n h; do
    parts="$parts$size $f: mel $(median_of 2 <"$work/$f"), sample $(median_of 3 <"$work/$f"), encode \
$(median_of 4 <"$work/$f"), batched decode $(median_of 5 <"$work/$f")
"
  done
done
printf '\nparts (ms; v variants, n native, h native less AVX512-FP16):\n%s' "$parts"

# Start-up: the variants loaded or not, medians of 21 runs each, in ms.
time_ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000 )) | awk '{printf "%.1f\n", $1/1000}'; }
: >"$work/plain"; : >"$work/verbose"
for ((i = 0; i < 21; i++)); do
  time_ms "$build/src/shell/talvinko" --version >>"$work/plain"
  time_ms "$build/src/shell/talvinko" --version --verbose >>"$work/verbose"
done
p=$(median <"$work/plain"); v=$(median <"$work/verbose")
printf '\nstart-up: --version %s ms, --version --verbose %s ms: loading the variants adds %s ms\n' "$p" "$v" \
  "$(awk -v p="$p" -v v="$v" 'BEGIN {printf "%.1f", v-p}')"
