#!/usr/bin/env bash
# One copy at a time: a second start is refused with its message and ends with 0, the running
# copy goes on; once it has quit, or died, the next start runs; of 20 starts at the same instant
# exactly one runs.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

editor_title="エディット画面"
store="$XDG_CONFIG_HOME/velstora"

e2e_start
first=$E2E_LAST_PID
editor=$(e2e_wait_window "$editor_title" "$first")

# The second copy shows only the message box, captioned with the program's name.
e2e_start
second=$E2E_LAST_PID
box=$(e2e_wait_window velstora "$second")
[ -z "$(e2e_windows "$editor_title" "$second")" ] || e2e_fail "the second copy opened the editor"
e2e_key "$box" Return
[ "$(e2e_wait_exit "$second")" = 0 ] || e2e_fail "the second copy did not end with 0"
e2e_alive "$first" || e2e_fail "the first copy ended with the second"
[ ! -e "$store" ] || e2e_fail "the refused copy wrote the settings store"
[ "$(e2e_windows "$editor_title" "$first")" = "$editor" ] || e2e_fail "the first copy lost its window"

# Quit with 作業終了, answered Yes; the next start runs.
e2e_click "$editor" 335 182
question=$(e2e_wait_window "終了" "$first")
e2e_key "$question" Return
[ "$(e2e_wait_exit "$first")" = 0 ] || e2e_fail "quitting did not end with 0"
e2e_start
third=$E2E_LAST_PID
e2e_wait_window "$editor_title" "$third" >/dev/null

# A copy that dies without cleaning up blocks nobody.
kill -KILL "$third"
e2e_wait_exit "$third" >/dev/null || true
e2e_start
fourth=$E2E_LAST_PID
fourth_editor=$(e2e_wait_window "$editor_title" "$fourth")
e2e_click "$fourth_editor" 335 182
e2e_key "$(e2e_wait_window "終了" "$fourth")" Return
[ "$(e2e_wait_exit "$fourth")" = 0 ] || e2e_fail "quitting did not end with 0"

# 20 starts released at the same instant: every copy blocks on opening the FIFO until it is
# opened for writing, then all go.
gate="$XDG_RUNTIME_DIR/gate"
mkfifo "$gate"
copies=()
for _ in $(seq 20); do
  (read -r _ <"$gate" || true; exec "$VELSTORA") &
  copies+=("$!")
  E2E_PIDS+=("$!")
done
exec 3>"$gate"
exec 3>&-

# Nineteen message boxes and one editor window.
boxes=()
for _ in $(seq 400); do
  mapfile -t boxes < <(for p in "${copies[@]}"; do e2e_windows velstora "$p"; done)
  [ "${#boxes[@]}" -ge 19 ] && break
  sleep 0.05
done
[ "${#boxes[@]}" = 19 ] || e2e_fail "expected 19 refusals, saw ${#boxes[@]}"
winners=()
for p in "${copies[@]}"; do
  [ -n "$(e2e_windows "$editor_title" "$p")" ] && winners+=("$p")
done
[ "${#winners[@]}" = 1 ] || e2e_fail "expected one running copy, saw ${#winners[@]}"

for b in "${boxes[@]}"; do e2e_key "$b" Return; done
for p in "${copies[@]}"; do
  [ "$p" = "${winners[0]}" ] && continue
  [ "$(e2e_wait_exit "$p")" = 0 ] || e2e_fail "a refused copy did not end with 0"
done
e2e_alive "${winners[0]}" || e2e_fail "the running copy ended"
echo "startup: ok"
