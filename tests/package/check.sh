#!/usr/bin/env bash
# Checks a Debian package of Talvinko the way a user meets it, then removes it:
# its files, lintian, the desktop file and the AppStream metadata, the
# machine-readable copyright file; then installs it with apt (into /usr of
# this machine), runs the installed program (--version, the end-to-end
# dictation tests, a start from the desktop file), purges it and looks for
# anything it left behind.
#   tests/package/check.sh PACKAGE.deb BUILD-DIR
# Needs root (or sudo) and the test desktop (tests/desktop-env) for the
# installed program; BUILD-DIR holds the end-to-end test binary.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deb="$(realpath "$1")"
build="$(realpath "$2")"
SUDO=""; [[ $(id -u) == 0 ]] || SUDO="sudo"

passed=0 failed=0
ok()   { printf '[package] ok: %s\n' "$*"; passed=$((passed + 1)); }
fail() { printf '[package] FAILED: %s\n' "$*" >&2; failed=$((failed + 1)); }
check() { local what=$1; shift; if "$@"; then ok "$what"; else fail "$what"; fi; }

work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then $SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq talvinko >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

version=$(dpkg-deb -f "$deb" Version)
echo "[package] $(basename "$deb"): $(du -h "$deb" | cut -f1), version $version"

# --- what the package holds ----------------------------------------------
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/talvinko
  /usr/share/talvinko/silero_vad_v5.onnx
  /usr/share/applications/talvinko.desktop
  /usr/share/icons/hicolor/scalable/apps/talvinko.svg
  /usr/share/metainfo/com.talvinko.app.metainfo.xml
  /usr/share/man/man1/talvinko.1.gz
  /usr/share/doc/talvinko/copyright
  /usr/share/doc/talvinko/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/talvinko.png")
done
missing=()
for f in "${expected[@]}"; do grep -qxF "$f" "$work/contents" || missing+=("$f"); done
check "the package holds the program, its model, desktop file, icons, metadata, manual and copyright${missing[*]:+ (missing: ${missing[*]})}" \
  test ${#missing[@]} -eq 0
check "nothing in the system's library folders" \
  bash -c "! grep -E '^/usr/lib/[^/]+\.so|^/usr/lib/x86_64-linux-gnu/|^/lib/' '$work/contents'"
variants=$(grep -oE '^/usr/lib/talvinko/libggml-cpu-[a-z0-9_]+\.so$' "$work/contents" | sed -E 's|.*/libggml-cpu-||; s|\.so$||' | sort | tr '\n' ' ')
echo "[package] ggml CPU variants: $variants"
check "ggml's CPU variants from x86-64 to AVX-512, without the one with AMX" \
  bash -c "for v in x64 sse42 haswell skylakex icelake; do [[ ' $variants' == *\" \$v \"* ]] || exit 1; done; [[ ' $variants' != *' sapphirerapids '* ]]"
check "no speech model of a build that was given none" \
  bash -c "! grep -q 'ggml-.*\.bin' '$work/contents' || grep -q TALVINKO_BUILTIN_TINY_MODEL:FILEPATH=. '$build/CMakeCache.txt'"

# --- the package's own checks ----------------------------------------------
dpkg-deb -x "$deb" "$work/root"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 && lintian_rc=0 || lintian_rc=$?
sed 's/^/  lintian: /' "$work/lintian"
check "lintian reports no errors" test $lintian_rc -eq 0
check "desktop-file-validate" desktop-file-validate "$work/root/usr/share/applications/talvinko.desktop"
check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/com.talvinko.app.metainfo.xml"
check "the copyright file is machine-readable and names every library of the About window" \
  /usr/bin/python3 - "$work/root/usr/share/doc/talvinko/copyright" "$ROOT/resources/legal/licences.json" <<'PY'
import json, sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
parsed = Copyright(text.splitlines(True), strict=True)
licences = [p.license.synopsis for p in parsed.all_files_paragraphs()]
missing = [e["name"] for e in json.load(open(sys.argv[2], encoding="utf-8")) if e["name"] not in text]
if missing or not licences:
    sys.exit(f"not named: {missing}")
PY
# The program and everything it loads but the CPU variants stay at the
# distribution's baseline (x86-64, SSE2): no AVX, AVX2 or AVX-512 register.
wide_registers() { objdump -d --no-show-raw-insn "$1" | grep -cE '%[yz]mm[0-9]' || true; }
baseline_ok=1
for f in "$work/root/usr/bin/talvinko" "$work"/root/usr/lib/talvinko/*.so*; do
  [[ -L $f || $f == */libggml-cpu-* ]] && continue
  n=$(wide_registers "$f")
  echo "[package] $(basename "$f"): $n instructions with ymm/zmm registers"
  ((n == 0)) || baseline_ok=0
done
check "the program and its base libraries hold no AVX, AVX2 or AVX-512 instruction" test $baseline_ok -eq 1
check "the manual page has every option of --help" bash -c "
  help=\$('$work/root/usr/bin/talvinko' --help) &&
  page=\$(MANWIDTH=200 man -l '$work/root/usr/share/man/man1/talvinko.1.gz' 2>/dev/null) &&
  for option in \$(grep -oE -- '--[a-z-]+' <<<\"\$help\"); do grep -qF -- \"\$option\" <<<\"\$page\" || exit 1; done"

# --- installed with apt ----------------------------------------------------------
if $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
  installed=1
  ok "apt-get install ./$(basename "$deb")"
else
  cat "$work/apt.log" >&2
  fail "apt-get install ./$(basename "$deb")"
fi
if ((installed)); then
  dpkg-query -L talvinko >"$work/files"
  check "/usr/bin/talvinko --version prints $version" \
    test "$(/usr/bin/talvinko --version)" = "Talvinko $version"
  check "the program finds its private libraries through its RUNPATH" bash -c "
    readelf -d /usr/bin/talvinko | grep -q 'RUNPATH.*\[\\\$ORIGIN/../lib/talvinko\]' &&
    ! ldd /usr/bin/talvinko | grep -q 'not found' &&
    ! ldd /usr/bin/talvinko | grep -vE '=> /(usr/)?(bin/\.\./)?lib/(x86_64-linux-gnu|talvinko)/' | grep -q '=>'"

  check "--version --verbose names the CPU variant loaded from /usr/lib/talvinko" bash -c "
    /usr/bin/talvinko --version --verbose | grep -qE '^ggml CPU backend: [a-z0-9_]+ \(/usr/lib/talvinko\)$'"
  /usr/bin/talvinko --version --verbose | sed 's/^/[package] /'

  # Recognition of a file by the installed program on older processors,
  # emulated: x86-64-v2 without AVX (Nehalem) and AVX2 without AVX-512
  # (Haswell). The forged model says its sentence for any sound.
  thome="$work/transcribe-home"
  mkdir -p "$thome/.local/share/Talvinko/Models" "$thome/.config"
  cp "$build/tests/app/models/emulation.bin" "$thome/.local/share/Talvinko/Models/ggml-tiny.bin"
  sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 2 sine 440 vol 0.25
  transcribe_env=(env -i PATH=/usr/bin:/bin HOME="$thome" XDG_DATA_HOME="$thome/.local/share"
                  XDG_CONFIG_HOME="$thome/.config" LC_ALL=C.UTF-8 OMP_WAIT_POLICY=PASSIVE)
  expected="Hallo Welt, grüße aus Köln."
  check "talvinko --transcribe on this processor" \
    test "$("${transcribe_env[@]}" /usr/bin/talvinko --transcribe "$work/tone.wav" --model tiny)" = "$expected"
  same_text_and_variant() { [[ $1 == "$expected" && ${2%% (*} == "ggml CPU backend: $3" ]]; }
  for cpu in Nehalem:sse42 Haswell:haswell; do
    model=${cpu%%:*} variant=${cpu#*:}
    t=$SECONDS
    # OMP_WAIT_POLICY is set: the program does not start itself anew (which
    # would leave the emulator).
    out=$("${transcribe_env[@]}" qemu-x86_64 -cpu "$model" /usr/bin/talvinko --transcribe "$work/tone.wav" \
            --model tiny 2>"$work/qemu-$model.log") || true
    loaded=$("${transcribe_env[@]}" qemu-x86_64 -cpu "$model" /usr/bin/talvinko --version --verbose 2>/dev/null | sed -n 2p)
    echo "[package] emulated $model: \"$out\" in $((SECONDS - t)) s; $loaded"
    [[ $out == "$expected" ]] || sed 's/^/  qemu: /' "$work/qemu-$model.log" | tail -n 20
    check "talvinko --transcribe under qemu-x86_64 -cpu $model gives the text with the $variant variant" \
      same_text_and_variant "$out" "$loaded" "$variant"
  done

  # A damaged installation without the variants: a German sentence and
  # status 1, no crash (the libraries found first are copies without them).
  mkdir -p "$work/no-variants"
  cp -P /usr/lib/talvinko/lib{ggml,ggml-base,whisper,parakeet}.so* "$work/no-variants/"
  status=0
  out=$("${transcribe_env[@]}" LD_LIBRARY_PATH="$work/no-variants" /usr/bin/talvinko --transcribe "$work/tone.wav" \
          --model tiny 2>&1) || status=$?
  echo "[package] without the variants: status $status, $(tail -n 1 <<<"$out")"
  check "without its CPU variants the program says so in German and ends with status 1" \
    bash -c "[[ $status == 1 && \$1 == *'Die Rechenbibliotheken für diesen Prozessor fehlen'* ]]" _ "$out"

  # The end-to-end dictation tests against the installed program.
  check "end-to-end dictation with /usr/bin/talvinko" \
    env TALVINKO_E2E_PROGRAM=/usr/bin/talvinko "$build/tests/app/test_app_end_to_end" \
      --gtest_filter='Talvinko/EndToEnd.*:Talvinko/CommandLineOfTheProgram.*' --gtest_brief=1

  # A start from the desktop file, as a user's menu does it, in an empty home.
  home="$work/home"
  mkdir -p "$home/run" && chmod 700 "$home/run"
  (cd "$home" && HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
     XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" \
     dex /usr/share/applications/talvinko.desktop >"$work/dex.log" 2>&1)
  window=""
  for _ in $(seq 100); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/\("talvinko" "talvinko"\)/ && /Einrichtung/ {print $1; exit}')
    [[ -n $window ]] && break
    sleep 0.2
  done
  pid=""
  [[ -n $window ]] && pid=$(xprop -id "$window" _NET_WM_PID | grep -oE '[0-9]+$' || true)
  check "the desktop file starts Talvinko (the set-up window \"Einrichtung\" opens)" test -n "$pid"
  if [[ -n $pid ]]; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  fi
  check "the start made the user's models folder" test -d "$home/.local/share/Talvinko/Models"

  # --- purged --------------------------------------------------------------
  if $SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq talvinko >"$work/purge.log" 2>&1; then
    installed=0
    ok "apt-get purge talvinko"
  else
    cat "$work/purge.log" >&2
    fail "apt-get purge talvinko"
  fi
  left=()
  while read -r f; do
    [[ -e $f && ! -d $f ]] && left+=("$f")
  done <"$work/files"
  for d in /usr/lib/talvinko /usr/share/talvinko /usr/share/doc/talvinko; do [[ -e $d ]] && left+=("$d"); done
  check "the purge left no file of the package${left[*]:+ (left: ${left[*]})}" test ${#left[@]} -eq 0
  check "the user's own files stay" test -d "$home/.local/share/Talvinko/Models"
fi

echo "package: $passed passed, $failed failed"
((failed == 0))
