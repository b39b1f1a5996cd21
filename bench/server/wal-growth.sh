#!/usr/bin/env bash
# Sustained guest logins against quorvin-server with wrk, in 10 s rounds until a total is reached;
# after each round prints the logins so far, logins per second, the size of the database and of its
# write-ahead log, and the largest the log was during the round (sampled every 20 ms).
#   bench/server/wal-growth.sh [build folder] [total logins]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../../build}
total=${2:-200000}
server=$build/server/quorvin-server
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

taskset -c 0 "$server" --port 0 --data-dir "$work/data" --threads 1 >"$work/port" 2>/dev/null &
pid=$!
for _ in $(seq 50); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(head -1 "$work/port")

done_logins=0
elapsed=0
printf '%8s %10s %12s %12s %12s %12s\n' seconds logins logins/s db_bytes wal_bytes wal_peak
while ((done_logins < total)); do
  (peak=0; while [[ ! -e $work/stop ]]; do
     size=$(stat -c %s "$work/data/quorvin-server.sqlite-wal" 2>/dev/null || echo 0)
     ((size > peak)) && peak=$size; echo "$peak" >"$work/peak"; sleep 0.02; done) &
  sampler=$!
  out=$(taskset -c 1-3 wrk -t2 -c16 -d10s -s "$here/guest.lua" "http://127.0.0.1:$port/users/guest2")
  round=$(echo "$out" | awk '/requests in/ { print $1 }')
  rate=$(echo "$out" | awk '/Requests\/sec/ { print $2 }')
  done_logins=$((done_logins + round))
  elapsed=$((elapsed + 10))
  db=$(stat -c %s "$work/data/quorvin-server.sqlite")
  wal=$(stat -c %s "$work/data/quorvin-server.sqlite-wal" 2>/dev/null || echo 0)
  touch "$work/stop"; wait "$sampler"; rm "$work/stop"
  printf '%8d %10d %12s %12d %12d %12d\n' "$elapsed" "$done_logins" "$rate" "$db" "$wal" "$(cat "$work/peak")"
done
# A restart after a kill replays the log: its time is part of what a large log costs.
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
: >"$work/port"
start=$(date +%s.%N)
taskset -c 0 "$server" --port 0 --data-dir "$work/data" --threads 1 >"$work/port" 2>/dev/null &
pid=$!
for _ in $(seq 6000); do [[ -s $work/port ]] && break; sleep 0.01; done
curl -s -o /dev/null "http://127.0.0.1:$(head -1 "$work/port")/master/players"
echo "restart after kill -9 until the first answer: $(echo "$(date +%s.%N) - $start" | bc) s"
