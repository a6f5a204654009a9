#!/usr/bin/env bash
# The host's file benchmark: nimbrel-host --silent with its test plug-in (which reads every pixel
# through the plug-in interface and writes its inverse back), file in to file out, on a synthesised
# HDR scene (24 megapixels by default), without a display, so the private Xvfb's start is included.
# Times Radiance HDR -> float TIFF and OpenEXR -> OpenEXR (the targets, at most 0.5 s each), and for
# comparison float TIFF -> float TIFF, HDR -> TIFF with LZW and OpenEXR -> OpenEXR with ZIP; then the
# reading and the writing alone (bench_host_io). Prints the median and best wall time of each.
#
#     bash bench/host/host_bench.sh [WIDTH HEIGHT]
#
# NIMBREL_BENCH_BUILD names the build folder (default build-bench, configured Release here when it
# does not exist). NIMBREL_BENCH_RUNS sets the number of runs (default 5). NIMBREL_BENCH_BASELINE
# names a folder holding an earlier nimbrel-host and nimbrel_test_plugin.so, timed on the same files
# in the same run ("before"). Every output is removed and the disk synced before each run, outside
# the timing, so that no run pays for writing back the one before.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${NIMBREL_BENCH_BUILD:-$root/build-bench}"
runs="${NIMBREL_BENCH_RUNS:-5}"
baseline="${NIMBREL_BENCH_BASELINE:-}"
width="${1:-6000}"
height="${2:-4000}"
target=0.5

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target nimbrel-host nimbrel_test_plugin bench_render_scene bench_host_io >/dev/null
host="$build/host/nimbrel-host"
plugin="$build/tests/host/nimbrel_test_plugin.so"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset DISPLAY
"$build/bench/render/bench_render_scene" "$width" "$height" "$work/scene.tif" "$work/scene.exr"
"$build/bench/host/bench_host_io" "$work/scene.tif" "$work/scene.hdr" >/dev/null

# Runs the command `runs` times; prints "name median best".
measure() {
    local name=$1 output=$2
    shift 2
    local times=()
    for ((i = 0; i < runs; i++)); do
        rm -f "$output"
        sync
        local start end
        start=$(date +%s.%N)
        "$@" >"$work/stdout" 2>"$work/stderr" || {
            echo "host_bench.sh: $name failed:" >&2
            cat "$work/stderr" >&2
            exit 1
        }
        end=$(date +%s.%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -g)
    printf '%-34s %9.3f %9.3f' "$name" "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$(head -1 <<<"$sorted")"
    case "$name" in
    *": hdr -> tif" | *": exr -> exr")
        awk -v m="$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" -v t="$target" \
            'BEGIN { printf "   (target <= %s s: %s)", t, (m <= t ? "met" : "MISSED") }'
        ;;
    esac
    echo
}

echo "scene: $width x $height float; $runs runs each; $(nproc) processors; seconds, file to file"
printf '%-34s %9s %9s\n' run median best
for version in after before; do
    h=$host p=$plugin
    if [ "$version" = before ]; then
        [ -n "$baseline" ] || continue
        h=$baseline/nimbrel-host p=$baseline/nimbrel_test_plugin.so
    fi
    measure "$version: hdr -> tif" "$work/out.tif" "$h" --silent --plugin "$p" "$work/scene.hdr" "$work/out.tif"
    measure "$version: exr -> exr" "$work/out.exr" "$h" --silent --plugin "$p" "$work/scene.exr" "$work/out.exr"
    measure "$version: tif -> tif" "$work/out.tif" "$h" --silent --plugin "$p" "$work/scene.tif" "$work/out.tif"
    if [ "$version" = after ]; then
        measure "after: hdr -> tif, lzw" "$work/out.tif" "$h" --silent --tiff-compression lzw --plugin "$p" \
            "$work/scene.hdr" "$work/out.tif"
        measure "after: exr -> exr, zip" "$work/out.exr" "$h" --silent --exr-compression zip --plugin "$p" \
            "$work/scene.exr" "$work/out.exr"
    fi
done

echo
echo "reading and writing alone (bench_host_io, the last run):"
for run in "scene.hdr out.tif none" "scene.exr out.exr none" "scene.exr out.exr zip" "scene.tif out.tif none"; do
    set -- $run
    rm -f "$work/$2"
    sync
    printf '%-34s %s\n' "$1 -> $2, $3" "$("$build/bench/host/bench_host_io" "$work/$1" "$work/$2" "$3")"
done
