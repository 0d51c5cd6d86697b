#!/usr/bin/env bash
# Load on the demo service's home page request from a second process (wrk, 4 connections, 10 s), so the
# client benchmarks know the service is not their bottleneck. Run from the build folder.
set -euo pipefail
duration=${1:-10s}
state=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$state"' EXIT
tools/demo-service/enarvi-demo-service --port-file "$state/port" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 50); do [ -s "$state/port" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(cat "$state/port")"
token=$(curl -s -X POST "$base/api/wl/executeLogin" -d 'user=anggota@lembara.id&pass=Baca2026&uuid=BENCH001' \
    | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
cat > "$state/home.lua" <<LUA
wrk.method = "POST"
wrk.body = "page=1&limit=10"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["CLIENTID"] = "645"
wrk.headers["OS"] = "WIN"
wrk.headers["UUID"] = "BENCH001"
wrk.headers["KEY"] = "$token"
wrk.headers["USERID"] = "501"
LUA
echo "== demo service: POST /api/wl/listHomepage (10 sections), 4 connections, $duration"
wrk -t 2 -c 4 -d "$duration" --latency -s "$state/home.lua" "$base/api/wl/listHomepage" \
    | grep -E 'Requests/sec|Transfer/sec| 50%| 99%|Non-2xx'
