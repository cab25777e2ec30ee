#!/usr/bin/env bash
# The notice server: nginx (Debian's nginx-light) on 127.0.0.1, run unprivileged from a run folder
# of ours with the configuration server/nginx.conf.in.
#
#   notice-server.sh start  --run DIR --www DIR [--port N|auto] [--daemon on|off]
#   notice-server.sh ensure --run DIR --www DIR [--port N]     start unless ours answers there
#   notice-server.sh stop   --run DIR
#   notice-server.sh status --run DIR                          exit 0 while it answers
#
# The run folder receives nginx.conf, nginx.pid, port, logs/ and tmp/. --port auto tries free
# loopback ports until nginx binds one (for tests running side by side). With --daemon off nginx
# stays in the foreground of a detached process (tests); with on it daemonises itself (run.sh).
# start returns once the server answers, with its port in <run>/port.
#
# ensure prints one line on stdout, "running PORT" (ours already answered) or "started PORT" (it
# started one). Our server answers GET /beatcar-notice-server with a line no other program sends;
# when something else listens on the port, ensure says so and starts ours on a free port instead.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
nginx_bin="${NGINX:-/usr/sbin/nginx}"

die() { echo "notice-server: $*" >&2; exit 1; }

cmd="${1:-}"
[ -n "$cmd" ] && shift
run_dir="" www_dir="" port="18480" daemon="on"
while [ $# -gt 0 ]; do
  case "$1" in
    --run) run_dir="${2:?}"; shift 2 ;;
    --www) www_dir="${2:?}"; shift 2 ;;
    --port) port="${2:?}"; shift 2 ;;
    --daemon) daemon="${2:?}"; shift 2 ;;
    *) die "unknown argument '$1'" ;;
  esac
done
[ -n "$run_dir" ] || die "--run DIR is required"

# Paths go into the configuration inside double quotes: refuse what could end the string or a
# directive there.
safe_path() {
  case "$1" in
    *[\"\\\$\;\{\}]* | *$'\n'*) die "refusing path with quotes, braces, ';', '\$' or newlines: $1" ;;
  esac
}

answers() {  # port -> 0 when something accepts connections on 127.0.0.1:port
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

ours() {  # port -> 0 when the program on 127.0.0.1:port is our notice server
  local reply
  reply="$(timeout 3 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf "GET /beatcar-notice-server HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
    head -c 4096 <&3' _ "$1" 2>/dev/null | tr -d '\r')" || true
  [[ "$reply" == "HTTP/1."?" 200 "* ]] && [[ "$reply" == *$'\n'"beatcar notice server: yes"* ]]
}

alive() {  # pid -> 0 while that process is an nginx that has not exited (zombies have)
  local state
  [ "$(cat "/proc/$1/comm" 2>/dev/null)" = nginx ] || return 1
  state="$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)"
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

running_pid() {  # prints the master's pid when it is alive
  local pid
  [ -f "$run_dir/nginx.pid" ] || return 1
  pid="$(cat "$run_dir/nginx.pid" 2>/dev/null)" || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] && alive "$pid" && echo "$pid"
}

render() {  # port -> writes the configuration for that port
  local text user_directive=""
  text="$(cat "$here/nginx.conf.in")"
  if [ "$(id -u)" -eq 0 ]; then
    # As root nginx would drop its workers to "nobody", who may not read the content: run them as
    # the owner of the content instead, never with more rights than that.
    user_directive="user $(stat -c %U "$www_dir") $(stat -c %G "$www_dir");"
  fi
  text="${text//@USER_DIRECTIVE@/"$user_directive"}"
  text="${text//@DAEMON@/"$daemon"}"
  text="${text//@RUN_DIR@/"$run_dir"}"
  text="${text//@WWW_DIR@/"$www_dir"}"
  text="${text//@PORT@/"$1"}"
  printf '%s\n' "$text" >"$run_dir/nginx.conf"
}

launch() {  # port -> 0 once nginx answers on it
  local p="$1" i
  render "$p"
  rm -f "$run_dir/nginx.pid"
  : >"$run_dir/logs/error.log"
  local args=(-p "$run_dir" -c "$run_dir/nginx.conf" -e "$run_dir/logs/error.log")
  if [ "$daemon" = on ]; then
    "$nginx_bin" "${args[@]}" || return 1
  else
    setsid "$nginx_bin" "${args[@]}" </dev/null >>"$run_dir/logs/nginx.out" 2>&1 &
  fi
  for i in $(seq 1 100); do
    if running_pid >/dev/null && answers "$p"; then
      echo "$p" >"$run_dir/port"
      return 0
    fi
    # A foreground nginx that failed to bind has exited by now.
    if [ "$daemon" = off ] && ! kill -0 $! 2>/dev/null && ! running_pid >/dev/null; then
      return 1
    fi
    sleep 0.05
  done
  return 1
}

start() {
  [ -n "$www_dir" ] || die "--www DIR is required"
  [ -f "$www_dir/pms2/notices.json" ] || die "no notice list in $www_dir (build bc_server_content)"
  case "$daemon" in on | off) ;; *) die "--daemon is on or off" ;; esac
  mkdir -p "$run_dir/logs" "$run_dir/tmp"
  run_dir="$(cd "$run_dir" && pwd)"
  www_dir="$(cd "$www_dir" && pwd)"
  safe_path "$run_dir"
  safe_path "$www_dir"
  if running_pid >/dev/null; then
    echo "notice-server: already running on port $(cat "$run_dir/port" 2>/dev/null || echo '?')"
    return 0
  fi
  if [ "$port" = auto ]; then
    local attempt
    for attempt in $(seq 1 20); do
      if launch $((20000 + RANDOM % 40000)); then
        echo "notice-server: listening on 127.0.0.1:$(cat "$run_dir/port")"
        return 0
      fi
      stop_server quiet
    done
    die "no free port found; see $run_dir/logs/error.log"
  fi
  [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
    die "--port is 1..65535 or auto"
  if launch "$port"; then
    echo "notice-server: listening on 127.0.0.1:$port (run folder $run_dir)"
    return 0
  fi
  stop_server quiet
  sed 's/^/  /' "$run_dir/logs/error.log" >&2 || true
  die "nginx did not start on port $port"
}

stop_server() {
  local pid i
  pid="$(running_pid)" || {
    rm -f "$run_dir/port"
    [ "${1:-}" = quiet ] || echo "notice-server: not running"
    return 0
  }
  kill -TERM "$pid" 2>/dev/null || true
  for i in $(seq 1 100); do
    alive "$pid" || break
    sleep 0.05
  done
  alive "$pid" && kill -KILL "$pid" 2>/dev/null || true
  rm -f "$run_dir/nginx.pid" "$run_dir/port"
  [ "${1:-}" = quiet ] || echo "notice-server: stopped"
}

case "$cmd" in
  start) start ;;
  ensure)
    if answers "$port"; then
      if ours "$port"; then
        echo "running $port"
        exit 0
      fi
      echo "notice-server: another program listens on 127.0.0.1:$port; starting ours on a free port" >&2
      port=auto
    fi
    if pid="$(running_pid)" && ours "$(cat "$run_dir/port" 2>/dev/null || echo 0)"; then
      echo "running $(cat "$run_dir/port")"
      exit 0
    fi
    start >&2
    echo "started $(cat "$run_dir/port")"
    ;;
  stop) stop_server ;;
  status)
    if pid="$(running_pid)" && answers "$(cat "$run_dir/port" 2>/dev/null || echo 0)"; then
      echo "notice-server: running (pid $pid) on 127.0.0.1:$(cat "$run_dir/port")"
    else
      echo "notice-server: not running"
      exit 1
    fi
    ;;
  *) die "usage: notice-server.sh start|ensure|stop|status --run DIR [--www DIR] [--port N|auto] [--daemon on|off]" ;;
esac
