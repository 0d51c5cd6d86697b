#!/usr/bin/env bash
# PSS of the whole process tree. (1) The client with all seven views holding pages, against seven bare
# views holding the same page files. (2) A day of loans: the client signed in, then borrowing the
# 1208-page book, reading it and returning it 40 times; the tree after the 40th return against the tree
# after the 3rd, and above the signed-in tree. Run from the build folder, with a display (Xvfb).
set -euo pipefail
work=$(mktemp -d)
trap 'kill $service 2>/dev/null; rm -rf "$work"' EXIT
tools/demo-service/enarvi-demo-service --port-file "$work/port" >/dev/null 2>&1 &
service=$!
for _ in $(seq 1 50); do [ -s "$work/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")"
mkdir -p "$work/pages"
ours=$(bench/memory_probe client "$url" "$work/pages" 2>/dev/null | sed -n 's/^pss_kib //p')
peer=$(bench/memory_probe bare "$work/pages" 2>/dev/null | sed -n 's/^pss_kib //p')
echo "== memory: client ${ours} KiB PSS, seven bare views ${peer} KiB PSS"
awk -v o="$ours" -v p="$peer" 'BEGIN { r = o / p; printf "ratio %.3f (goal 1.10, stretch below 1.00) %s\n", r, (r <= 1.1 ? "met" : "MISSED") }'

export ENARVI_PAGETEXT_HELPER=${ENARVI_PAGETEXT_HELPER:-$PWD/src/app/enarvi-pagetext}
bench/memory_probe loans "$url" 40 2>/dev/null >"$work/loans"
signed=$(sed -n 's/^pss_signed_in //p' "$work/loans")
third=$(sed -n 's/^pss_after_3 //p' "$work/loans")
last=$(sed -n 's/^pss_after_last //p' "$work/loans")
echo "== memory over 40 loans of a 1208-page book: signed in ${signed} KiB, after 3 ${third} KiB, after 40 ${last} KiB"
awk -v l="$last" -v t="$third" -v s="$signed" 'BEGIN {
    r = l / t; above = (l - s) / 1024;
    printf "ratio after 40 / after 3 %.3f (goal 1.10) %s; %.1f MB above signed in (goal 40) %s\n",
           r, (r <= 1.1 ? "met" : "MISSED"), above, (above <= 40 ? "met" : "MISSED") }'
