#!/usr/bin/env bash
# Starts a private CUPS scheduler for the printing tests and prints what the
# tests need to find it (for VELKORA_TEST_CUPS), as blank-separated
# key=value words:
#   server=127.0.0.1:PORT   the scheduler (the tests set CUPS_SERVER to it)
#   capture=DIR             where the listener puts each job's bytes
#   raw=QUEUE               raw socket queue whose printer is the listener
#   stopped=QUEUE           accepts jobs, but the printer is stopped
#   rejecting=QUEUE         refuses new jobs
#   unreachable=QUEUE       its printer does not answer; jobs are aborted
#   off=QUEUE               its printer does not answer; jobs wait and retry
# Stop it with "$0 stop DIR". Everything lives under DIR; the system's own
# CUPS, if any, is not touched.
set -euo pipefail
ACTION="${1:-start}"
DIR="${2:?usage: $0 start|stop DIR [PORT [LISTENER_PORT]]}"
PORT="${3:-56631}"
LISTENER_PORT="${4:-$((PORT + 1))}"
DEAD_PORT="$((LISTENER_PORT + 1))"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

stop_pid() {
  local file="$1"
  if [ -f "$file" ]; then
    kill "$(cat "$file")" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$(cat "$file")" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$file"
  fi
}

if [ "$ACTION" = stop ]; then
  stop_pid "$DIR/cupsd.pid"
  stop_pid "$DIR/listener.pid"
  exit 0
fi

# A scheduler or listener left from an earlier run is stopped first.
stop_pid "$DIR/cupsd.pid"
stop_pid "$DIR/listener.pid"
rm -rf "$DIR/capture"
mkdir -p "$DIR"/{spool/tmp,cache,state,log,ppd,capture}
# The backends run as lp and open the spool files themselves.
chmod 0755 "$DIR"
d="$DIR"
while [ "$d" != / ]; do chmod o+x "$d" 2>/dev/null || true; d="$(dirname "$d")"; done
if [ "$(id -u)" -eq 0 ]; then chown -R root:lp "$DIR/spool" "$DIR/cache" "$DIR/state"; fi
chmod 0775 "$DIR/spool" "$DIR/spool/tmp" "$DIR/cache" "$DIR/state"

cat >"$DIR/cupsd.conf" <<CONF
Listen 127.0.0.1:$PORT
Listen $DIR/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
JobRetryInterval 1
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$DIR/cups-files.conf" <<CONF
ServerRoot $DIR
RequestRoot $DIR/spool
TempDir $DIR/spool/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
SystemGroup root
User lp
Group lp
Printcap $DIR/printcap
CONF

python3 "$ROOT/scripts/raw-printer-listener.py" "$LISTENER_PORT" "$DIR/capture" \
  >"$DIR/log/listener.log" 2>&1 &
echo $! >"$DIR/listener.pid"
# A listener that cannot take its port (another test run has it) would leave
# this scheduler's jobs to the other run's printer: stop here instead.
for _ in $(seq 100); do
  if ! kill -0 "$(cat "$DIR/listener.pid")" 2>/dev/null; then
    echo "the test printer could not listen on port $LISTENER_PORT (in use?);" \
      "choose another VELKORA_TEST_CUPS_PORT" >&2
    cat "$DIR/log/listener.log" >&2
    exit 1
  fi
  [ -e "$DIR/capture/.listening" ] && break
  sleep 0.1
done

mkdir -p /run/cups 2>/dev/null || true
/usr/sbin/cupsd -f -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf" >"$DIR/log/cupsd.out" 2>&1 &
echo $! >"$DIR/cupsd.pid"

export CUPS_SERVER="127.0.0.1:$PORT"
unset PRINTER LPDEST
for _ in $(seq 100); do
  if lpstat -r 2>/dev/null | grep -q 'is running'; then break; fi
  sleep 0.1
done
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  echo "cupsd did not start; see $DIR/log" >&2
  cat "$DIR/log/error_log" "$DIR/log/cupsd.out" >&2 2>/dev/null || true
  exit 1
fi

add_queue() { lpadmin -p "$1" -E -v "$2" -m raw "${@:3}" 2>/dev/null; }
add_queue velkora-raw "socket://127.0.0.1:$LISTENER_PORT"
add_queue velkora-stopped "socket://127.0.0.1:$LISTENER_PORT"
cupsdisable -r "Sem papel" velkora-stopped
add_queue velkora-rejecting "socket://127.0.0.1:$LISTENER_PORT"
cupsreject -r "Fila fechada" velkora-rejecting
add_queue velkora-unreachable "socket://127.0.0.1:$DEAD_PORT/?contimeout=1" \
  -o printer-error-policy=abort-job
add_queue velkora-off "socket://127.0.0.1:$DEAD_PORT"

echo "server=127.0.0.1:$PORT capture=$DIR/capture raw=velkora-raw stopped=velkora-stopped" \
  "rejecting=velkora-rejecting unreachable=velkora-unreachable off=velkora-off"
