#!/usr/bin/env bash
# PSS of the whole process tree: the client with all seven views holding pages, against seven bare views
# holding the same page files. Run from the build folder, with a display (Xvfb).
set -euo pipefail
work=$(mktemp -d)
trap 'kill $service 2>/dev/null; rm -rf "$work"' EXIT
tools/demo-service/enarvi-demo-service --port-file "$work/port" >/dev/null 2>&1 &
service=$!
for _ in $(seq 1 50); do [ -s "$work/port" ] && break; sleep 0.1; done
mkdir -p "$work/pages"
ours=$(bench/memory_probe client "http://127.0.0.1:$(cat "$work/port")" "$work/pages" 2>/dev/null | sed -n 's/^pss_kib //p')
peer=$(bench/memory_probe bare "$work/pages" 2>/dev/null | sed -n 's/^pss_kib //p')
echo "== memory: client ${ours} KiB PSS, seven bare views ${peer} KiB PSS"
awk -v o="$ours" -v p="$peer" 'BEGIN { r = o / p; printf "ratio %.3f (goal 1.10, stretch below 1.00) %s\n", r, (r <= 1.1 ? "met" : "MISSED") }'
