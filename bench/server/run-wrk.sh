#!/usr/bin/env bash
# Load run of quorvin-server on loopback with wrk: guest logins, then syncs. The server runs with one
# serving thread pinned to one core; wrk runs on the others. After the sync run every account is
# reconciled the way the game would (a last sync with the device's state) and its balance is checked
# against what the device was told: nothing lost, nothing doubled.
#   bench/server/run-wrk.sh [build folder] [seconds]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../../build}
seconds=${2:-10}
server=$build/server/quorvin-server
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

taskset -c 0 "$server" --port 0 --data-dir "$work/data" --threads 1 >"$work/port" 2>/dev/null &
pid=$!
for _ in $(seq 50); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(head -1 "$work/port")
base=http://127.0.0.1:$port
login='store=play&p=Linux%20desktop&l=en&w=1024&h=768&dpi=96&v=10&app=slots'

echo "== guest login: wrk -t2 -c16 -d${seconds}s"
taskset -c 1-3 wrk -t2 -c16 -d"${seconds}s" --latency -s "$here/guest.lua" "$base/users/guest2"

devices=4
: >"$work/accounts"
for _ in $(seq $devices); do
  # The answer has no final newline; each account is one line.
  { curl -s -X POST --data "$login" "$base/users/guest2" |
      sed -E 's/.*"secret":"([0-9a-f]+)","userid":([0-9]+).*"txn_id":([0-9]+).*"coins":([0-9]+).*/\2 \1 \3 \4/'
    echo; } >>"$work/accounts"
done

echo "== sync: wrk -t$devices -c$devices -d${seconds}s (one account per connection)"
QUORVIN_ACCOUNTS=$work/accounts taskset -c 1-3 wrk -t$devices -c$devices -d"${seconds}s" --latency \
  -s "$here/sync.lua" "$base" | tee "$work/sync.out"

bad=0
while read -r _ id secret txn unsynced confirmed failures; do
  start=$(awk -v id="$id" '$1 == id { print $4 }' "$work/accounts")
  # The last request may have been stored when wrk stopped without reading its answer: the game's
  # next sync resends its unsynced change under the same id and the server answers the whole of it.
  body="userid=$id&secret=$secret&txn_id=$txn"
  [[ $unsynced -ne 0 ]] && body+="&coins=$(echo "$unsynced" | sed 's/^-/%2D/')"
  final=$(curl -s -X POST --data "$body" "$base/users/sync")
  server_coins=$(echo "$final" | sed -E 's/.*"server_coins":(-?[0-9]+).*/\1/')
  expected=$((start + confirmed + server_coins))
  kill -0 "$pid"
  stored=$(sqlite3 "file:$work/data/quorvin-server.sqlite?mode=ro" "SELECT coins FROM accounts WHERE id = $id")
  echo "account $id: expected $expected stored $stored refused $failures"
  [[ $expected -eq $stored && $failures -eq 0 ]] || bad=1
done < <(grep '^device ' "$work/sync.out")
[[ $bad -eq 0 ]] && echo "every account matches: no change lost or doubled" || { echo "MISMATCH"; exit 1; }
