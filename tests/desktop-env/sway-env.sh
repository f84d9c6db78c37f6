#!/usr/bin/env bash
# sway-env.sh - headless Wayland desktop for Talvinko's tests: sway (wlroots headless
# backend, pixman renderer, no input devices) + D-Bus session bus + PulseAudio with the
# same virtual microphone as the X11 desktop. sway refuses to run as root, so the whole
# desktop, and every program run in it, runs as the unprivileged user $SWAY_ENV_USER
# (created here on first use, idempotent) with its own XDG_RUNTIME_DIR.
#
# Usage:  sway-env.sh start|stop|status|env|run CMD...
#   SWAY_ENV_DIR      state dir (default /tmp/talvinko-sway-$UID); env file $SWAY_ENV_DIR/env.sh
#   SWAY_ENV_USER     the user (default talvinko-test)
#   SWAY_ENV_TIMEOUT  seconds to wait for each service (default 20)
#   run CMD...        runs CMD as the user inside the desktop (starting it first when it
#                     does not run, and stopping it again afterwards); exit status of CMD
# Inside: WAYLAND_DISPLAY, SWAYSOCK, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER are set;
#   feed the microphone with  paplay -d mic_feed speech.wav; screenshots with grim.
# Needs (Debian 12): sway dbus pulseaudio pulseaudio-utils (wtype wl-clipboard foot grim for tests)
set -euo pipefail

STATE="${SWAY_ENV_DIR:-/tmp/talvinko-sway-$(id -u)}"
USER_NAME="${SWAY_ENV_USER:-talvinko-test}"
TIMEOUT="${SWAY_ENV_TIMEOUT:-20}"
RUN="$STATE/run"
PIDS="$STATE/pids"
LOGS="$STATE/logs"
ENVFILE="$STATE/env.sh"
SERVICES=(dbus sway pulse audiokeep)

log() { printf '[sway-env] %s\n' "$*" >&2; }
die() { log "ERROR: $*"; exit 1; }

proc_start() { sed -E 's/^.*\) //' "/proc/$1/stat" 2>/dev/null | awk '$1 != "Z" {print $20}' || true; }
save_pid()   { echo "$2 $(proc_start "$2")" > "$PIDS/$1"; }
svc_alive()  {
  local f="$PIDS/$1" pid st
  [[ -f $f ]] || return 1
  read -r pid st < "$f" || return 1
  [[ -n $pid && -d /proc/$pid && "$(proc_start "$pid")" == "$st" ]]
}
all_alive() { local s; for s in "${SERVICES[@]}"; do svc_alive "$s" || return 1; done; }

wait_for() { # what cmd...
  local what=$1; shift
  local deadline=$(( $(date +%s) + TIMEOUT ))
  until "$@" >/dev/null 2>&1; do
    (( $(date +%s) < deadline )) || die "$what did not come up in ${TIMEOUT}s (logs: $LOGS)"
    sleep 0.05
  done
}

ensure_user() {
  id "$USER_NAME" >/dev/null 2>&1 && return 0
  [[ $(id -u) == 0 ]] || die "user $USER_NAME missing and we are not root to create it"
  useradd --system --no-create-home --shell /usr/sbin/nologin "$USER_NAME" || id "$USER_NAME" >/dev/null 2>&1 \
    || die "cannot create user $USER_NAME"
}

# as_user CMD...: the command as the test user, in the desktop's environment.
as_user() {
  local vars=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$STATE/home" XDG_RUNTIME_DIR="$RUN" LC_ALL=C.UTF-8
              XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway WAYLAND_DISPLAY=wayland-1
              DBUS_SESSION_BUS_ADDRESS="unix:path=$RUN/bus" PULSE_SERVER="unix:$RUN/pulse/native"
              PULSE_CLIENTCONFIG="$STATE/pulse-client.conf" QT_QPA_PLATFORM=wayland SWAY_ENV_DIR="$STATE"
              DESKTOP_ENV_MIC_SINK=mic_feed)
  [[ -n ${SWAYSOCK:-} ]] && vars+=(SWAYSOCK="$SWAYSOCK")
  local v
  for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [[ -n ${!v:-} ]] && vars+=("$v=${!v}")
  done
  if [[ $(id -u) == 0 ]]; then
    runuser -u "$USER_NAME" -- env -i "${vars[@]}" "$@"
  else
    env -i "${vars[@]}" "$@"
  fi
}

launch() { # name cmd...: own process group, as the user, output to a log
  local name=$1; shift
  setsid bash -c "$(declare -f as_user); $(declare -p STATE RUN USER_NAME); SWAYSOCK='${SWAYSOCK:-}'; as_user \"\$@\"" \
    _ "$@" </dev/null >>"$LOGS/$name.log" 2>&1 &
  save_pid "$name" "$!"
}

do_stop() {
  local i s pid st
  for (( i=${#SERVICES[@]}-1; i>=0; i-- )); do
    s=${SERVICES[i]}
    if svc_alive "$s"; then
      read -r pid st < "$PIDS/$s"
      kill -TERM -- "-$pid" 2>/dev/null || true
      for _ in $(seq 50); do svc_alive "$s" || break; sleep 0.05; done
      svc_alive "$s" && kill -KILL -- "-$pid" 2>/dev/null || true
    fi
    rm -f "$PIDS/$s"
  done
  rm -f "$ENVFILE"
}

do_start() {
  if all_alive && [[ -f $ENVFILE ]]; then echo "$ENVFILE"; return 0; fi
  [[ -d $PIDS ]] && do_stop
  local t0; t0=$(date +%s%N)
  for c in sway dbus-daemon pulseaudio pactl parec; do
    command -v "$c" >/dev/null || die "missing command $c (apt-get install sway dbus pulseaudio pulseaudio-utils)"
  done
  ensure_user
  mkdir -p "$PIDS" "$LOGS" "$RUN" "$STATE/home" "$STATE/pulse-state"
  rm -rf "${RUN:?}"/* "$LOGS"/*.log
  mkdir -p "$RUN/pulse"
  [[ $(id -u) == 0 ]] && chown "$USER_NAME:" "$STATE" "$RUN" "$RUN/pulse" "$STATE/home" "$STATE/pulse-state"
  chmod 700 "$RUN"
  chmod 755 "$STATE"
  trap 'log "start failed; stopping what was started"; do_stop' EXIT

  launch dbus dbus-daemon --session --nofork --nopidfile --address="unix:path=$RUN/bus"
  wait_for "D-Bus session bus" test -S "$RUN/bus"

  cat > "$STATE/sway.config" <<CONF
output HEADLESS-1 resolution 1280x800 position 0 0
xwayland disable
default_border none
focus_follows_mouse no
# A German user's layout: what we type must not depend on it.
input type:keyboard xkb_layout de
CONF
  launch sway env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    sway -c "$STATE/sway.config"
  wait_for "sway" bash -c "ls '$RUN'/sway-ipc.*.sock"
  SWAYSOCK=$(ls "$RUN"/sway-ipc.*.sock | head -1)
  export SWAYSOCK
  wait_for "sway's IPC" as_user swaymsg -t get_version

  cat > "$STATE/pulse.pa" <<CONF
load-module module-native-protocol-unix socket=$RUN/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=speaker sink_properties=device.description=NullSpeaker
load-module module-null-sink sink_name=mic_feed sink_properties=device.description=MicFeed
load-module module-remap-source master=mic_feed.monitor source_name=mic source_properties=device.description=VirtualMic
set-default-sink speaker
set-default-source mic
CONF
  printf 'autospawn = no\n' > "$STATE/pulse-client.conf"
  launch pulse env PULSE_RUNTIME_PATH="$RUN/pulse" PULSE_STATE_PATH="$STATE/pulse-state" \
    pulseaudio --daemonize=no --system=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit -n \
      -F "$STATE/pulse.pa" --log-target=stderr
  wait_for "PulseAudio" as_user pactl info
  # Low-latency readers keep the null sinks in small blocks (see desktop-env.sh).
  launch audiokeep bash -c 'parec -d mic_feed.monitor --latency-msec=20 --raw >/dev/null &
    parec -d speaker.monitor --latency-msec=20 --raw >/dev/null & wait'

  cat > "$ENVFILE.tmp" <<CONF
export SWAY_ENV_DIR=$STATE
export SWAYSOCK=$SWAYSOCK
CONF
  mv "$ENVFILE.tmp" "$ENVFILE"
  trap - EXIT
  log "ready in $(( ($(date +%s%N) - t0) / 1000000 )) ms (user $USER_NAME, state $STATE)"
  echo "$ENVFILE"
}

do_run() {
  local started=0 rc=0
  if ! { all_alive && [[ -f $ENVFILE ]]; }; then do_start >/dev/null; started=1; fi
  # shellcheck disable=SC1090
  . "$ENVFILE"
  as_user "$@" || rc=$?
  (( started )) && do_stop
  return $rc
}

case "${1:-}" in
  start)  do_start ;;
  stop)   do_stop; log "stopped" ;;
  status) for s in "${SERVICES[@]}"; do svc_alive "$s" && echo "$s: running" || echo "$s: stopped"; done ;;
  env)    cat "$ENVFILE" ;;
  run)    shift; do_run "$@" ;;
  *) echo "usage: $0 start|stop|status|env|run CMD..." >&2; exit 2 ;;
esac
