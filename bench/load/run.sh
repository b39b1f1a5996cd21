#!/usr/bin/env bash
# The load run: a fresh quorvin-server on loopback, then quorvin-load's players at its tables. Prints
# the load's figures and the server's log lines that are not routine, and exits non-zero when a
# criterion failed or the server logged an error.
#   bench/load/run.sh [--build DIR] [--threads N] [quorvin-load options: --clients N --tables N --seconds S ...]
# The full run is bench/load/run.sh (1,000 players at 200 tables for 10 minutes).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$here/../../build
threads=4
load_args=()
server_args=()
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --bot-think-scale) server_args+=(--bot-think-scale "$2"); shift 2 ;;
    -h|--help)
      echo "usage: bench/load/run.sh [--build DIR] [--threads N] [--bot-think-scale F] [quorvin-load options]"
      echo "  starts a fresh quorvin-server (with --threads N threads serving requests, default 4, and its bots'"
      echo "  think times scaled by F, default 1) from DIR (default build/)"
      echo "  and runs quorvin-load against it; its options:"
      exec "$build/bench/load/quorvin-load" --help ;;
    *) load_args+=("$1"); shift ;;
  esac
done
server=$build/server/quorvin-server
load=$build/bench/load/quorvin-load
work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# A thousand sockets on each side, and the database's.
ulimit -n "$(ulimit -Hn)"

"$server" --port 0 --data-dir "$work/data" --threads "$threads" "${server_args[@]}" >"$work/port" 2>"$work/server.log" &
pid=$!
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(head -1 "$work/port")
[[ -n $port ]] || { echo "run.sh: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

status=0
"$load" --port "$port" --database "$work/data/quorvin-server.sqlite" --server-pid "$pid" "${load_args[@]}" || status=$?

kill "$pid"
wait "$pid" || true
pid=
# Routine: the start and stop, tables opening, players connecting, and requests answered 200.
routine='^listening on |^stopped$|^table [a-z]+/[0-9]+ opened |^table [a-z]+/[0-9]+: user [0-9]+ connected|^(GET|POST) [^ ]+ 200 '
errors=$(grep -Evc "$routine" "$work/server.log" || true)
echo "server log: $(wc -l <"$work/server.log") lines, $errors not routine"
if ((errors > 0)); then
  grep -Ev "$routine" "$work/server.log" | head -20
  status=1
fi
exit "$status"
