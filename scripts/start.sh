#!/usr/bin/env bash
# Installs what is missing, builds Quillo and starts it. Without a display it runs under Xvfb.
# The notes stay outside the build folder (in ~/.local/share/quillo/ unless QUILLO_HOME names
# another folder), so removing build/ never takes them along.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target quillo

# The program folder as Quillo chooses it (src/store/paths.h).
if [ -n "${QUILLO_HOME:-}" ]; then
  home="${QUILLO_HOME%/}"
else
  home="${XDG_DATA_HOME:-$HOME/.local/share}"
  home="${home%/}/quillo"
fi

# Earlier versions kept the program folder in build/: its notes move to the program folder,
# unless that already has notes of its own or a Quillo started from build/ still runs.
if [ "$home" != "$build" ] && [ -d "$build/UserFiles" ]; then
  reason=""
  if [ -e "$home/UserFiles" ]; then
    reason="в $home/ уже есть заметки"
  fi
  for exe in /proc/[0-9]*/exe; do
    if [ "$exe" -ef "$build/quillo" ]; then
      reason="Quillo из $build/ ещё запущен"
    fi
  done
  if [ -n "$reason" ]; then
    echo "В $build/UserFiles/ остались заметки прежней версии: они не перенесены, потому что" \
      "$reason. Перенесите их в $home/ сами, пока не удалили build/."
  else
    mkdir -p "$home"
    for name in UserFiles QPK pref.ini ExpandedList Recovered .recovery; do
      if [ -e "$build/$name" ] && [ ! -e "$home/$name" ]; then
        mv "$build/$name" "$home/"
      fi
    done
    echo "Заметки прежней версии перенесены из $build/ в $home/."
  fi
fi

echo "Заметки Quillo: $home/UserFiles/ (настройки: $home/pref.ini)."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/quillo"
fi

# No display: Quillo runs on a virtual screen of Xvfb, in a session of its own, so Ctrl+C
# reaches this script alone. Quillo is asked to close first (it saves the open note); Xvfb goes
# after it.
pidfile="$(mktemp)"
trap 'rm -f "$pidfile"' EXIT
stop() {
  local quillo
  quillo="$(cat "$pidfile" 2>/dev/null || true)"
  if [ -n "$quillo" ]; then
    kill -TERM "$quillo" 2>/dev/null || true
  fi
}
trap stop INT TERM HUP
setsid xvfb-run -a -s "-screen 0 1280x900x24" \
  bash -c 'echo $$ >"$0"; exec "$1"' "$pidfile" "$build/quillo" &
session=$!
while [ ! -s "$pidfile" ] && kill -0 "$session" 2>/dev/null; do
  sleep 0.1
done
if [ -s "$pidfile" ]; then
  quillo="$(cat "$pidfile")"
  echo "Дисплея нет: Quillo (процесс $quillo) запущен под Xvfb, на виртуальном экране, и не виден."
  echo "Остановить его: Ctrl+C здесь или kill $quillo из другого терминала;" \
    "открытая заметка сохранится."
fi
# A signal ends a wait early; the session is waited for until it is over.
while kill -0 "$session" 2>/dev/null; do
  wait "$session" || true
done
status=0
wait "$session" || status=$?
exit "$status"
