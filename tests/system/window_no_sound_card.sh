#!/bin/bash
# Without a sound card or sound server a tone is silence: the run writes
# nothing on stderr (no ALSA complaints) and goes on as usual.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
if compgen -G "/dev/snd/pcmC*p" >/dev/null; then
  echo "note: this machine has a sound card; the missing-card case cannot be shown"
  exit 77
fi
start_x
unset SDL_AUDIODRIVER PULSE_SERVER PIPEWIRE_REMOTE
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
write_settings
start_program
type_keys Next Next  # already at the top speed: each one sounds a tone
sleep 1
type_keys q
wait_program
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[ -s "$WORK/err.txt" ] && fail "stderr is not empty: $(head -c 300 "$WORK/err.txt")"
echo "PASS"
