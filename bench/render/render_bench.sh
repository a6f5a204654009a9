#!/usr/bin/env bash
# The render benchmark: synthesises a deterministic HDR scene (24 megapixels by default, about 30 EV,
# fine detail), renders it file to file with nimbrel-host --silent for each operator and, on the same
# pixels in the same run, with the peer programs (pfstmo_fattal02, pfstmo_drago03, RawTherapee's
# dynamic range compression), three runs each. Prints wall time and peak memory per program and the
# ratios against the targets.
#
#     bash bench/render/render_bench.sh [WIDTH HEIGHT]
#
# NIMBREL_BENCH_BUILD names the build folder (default build-bench, configured Release here when it
# does not exist). NIMBREL_BENCH_RUNS sets the number of runs (default 3). The peers are installed
# from Debian with apt-get when missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${NIMBREL_BENCH_BUILD:-$root/build-bench}"
runs="${NIMBREL_BENCH_RUNS:-3}"
width="${1:-6000}"
height="${2:-4000}"
peers="$(cd "$root/../shared/bench" 2>/dev/null && pwd || true)"

missing=()
command -v pfstmo_fattal02 >/dev/null || missing+=(pfstmo)
command -v pfsin >/dev/null || missing+=(pfstools)
command -v rawtherapee-cli >/dev/null || missing+=(rawtherapee)
if [ "${#missing[@]}" -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target nimbrel-host Nimbrel bench_render_scene >/dev/null
host="$build/host/nimbrel-host"
plugin="$build/Nimbrel.plugin/Contents/Linux/Nimbrel.so"
# The host's test plug-in (built with the tests) moves every pixel through the same interface and does
# next to nothing with it: its run is the host's share (file in and out, private display, transfers).
baseline="$build/tests/host/nimbrel_test_plugin.so"
cmake --build "$build" --target nimbrel_test_plugin >/dev/null 2>&1 || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/render/bench_render_scene" "$width" "$height" "$work/scene.tif" "$work/scene.exr"

# Runs the command `runs` times; records "name median-seconds min-seconds peak-MB" in the table.
table="$work/table"
measure() {
    local name=$1
    shift
    local times=() peak=0
    for ((i = 0; i < runs; i++)); do
        rm -f "$work/out.tif"
        local start end rss
        start=$(date +%s.%N)
        /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr" || {
            echo "render_bench.sh: $name failed:" >&2
            cat "$work/stderr" >&2
            exit 1
        }
        end=$(date +%s.%N)
        rss=$(tail -1 "$work/rss")
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -g)
    printf '%s %s %s %s\n' "$name" "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$(head -1 <<<"$sorted")" \
        "$((peak / 1024))" >>"$table"
}

for op in Compressor Receptor Simplex; do
    mkdir -p "$work/home-$op/.fltk/nimbrel.org"
    printf '{"load": 1, "Nimbrel": {"Active": "%s"}}\n' "$op" >"$work/home-$op/.fltk/nimbrel.org/nimbrel 3.0.1.prefs"
    measure "nimbrel-$op" env HOME="$work/home-$op" XDG_CACHE_HOME="$work/cache" \
        "$host" --silent --plugin "$plugin" "$work/scene.tif" "$work/out.tif"
done
if [ -f "$baseline" ]; then
    measure host-only env HOME="$work/home-Simplex" "$host" --silent --plugin "$baseline" "$work/scene.tif" \
        "$work/out.tif"
fi
measure pfstmo_fattal02 bash -c "pfsin '$work/scene.exr' | pfstmo_fattal02 | pfsout '$work/out.tif'"
measure pfstmo_drago03 bash -c "pfsin '$work/scene.exr' | pfstmo_drago03 | pfsout '$work/out.tif'"
if [ -n "$peers" ] && [ -f "$peers/rawtherapee-drc.pp3" ]; then
    mkdir -p "$work/home-rt"
    measure rawtherapee-drc env HOME="$work/home-rt" rawtherapee-cli -q -o "$work/out.tif" \
        -p "$peers/rawtherapee-drc.pp3" -t -b16 -Y -c "$work/scene.tif"
fi

document_mb=$((width * height * 12 / 1048576))
echo "scene: $width x $height, float document $document_mb MB; $runs runs each; $(nproc) processors"
printf '%-18s %10s %10s %10s\n' program "median s" "best s" "peak MB"
while read -r name median best peak; do
    printf '%-18s %10.2f %10.2f %10d\n' "$name" "$median" "$best" "$peak"
done <"$table"

value() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$table"; }
ratio() {
    local peer ours
    peer=$(value "$1" 2)
    ours=$(value "$2" 2)
    [ -n "$peer" ] && [ -n "$ours" ] || return 0
    awk -v p="$peer" -v o="$ours" -v t="$3" -v a="$1" -v b="$2" \
        'BEGIN { r = p / o; printf "%-34s %6.2fx  (target >= %sx: %s)\n", a " / " b, r, t, (r >= t ? "met" : "MISSED") }'
}
host_only=$(value host-only 2)
if [ -n "$host_only" ]; then
    echo
    echo "the plug-in's share (median minus host-only, the host's file reading and writing taken out):"
    for op in Compressor Receptor Simplex; do
        awk -v n="nimbrel-$op" -v h="$host_only" '$1 == n { printf "%-18s %10.2f s\n", n, $2 - h }' "$table"
    done
fi
echo
ratio pfstmo_fattal02 nimbrel-Compressor 10
ratio rawtherapee-drc nimbrel-Compressor 3
ratio pfstmo_drago03 nimbrel-Receptor 5
for op in Compressor Receptor Simplex; do
    awk -v n="nimbrel-$op" -v d="$document_mb" '$1 == n {
        r = $4 / d; printf "%-34s %6.2fx  (target <= 3x: %s)\n", n " peak / document", r, (r <= 3 ? "met" : "MISSED") }' "$table"
done
