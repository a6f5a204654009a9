#!/usr/bin/env bash
# The render benchmark: synthesises a deterministic HDR scene (24 megapixels by default, about 30 EV,
# fine detail), renders it file to file with nimbrel-host --silent for each operator and, on the same
# pixels in the same run, with the peer programs (pfstmo_fattal02, pfstmo_drago03, RawTherapee's
# dynamic range compression), three runs each. Prints, all from the one run:
#   - wall time (median and best) and peak memory per program, and the ratios against the targets
#     (speed against the peers, peak memory against the float document);
#   - the host's pass-through with its test plug-in on the same scene: float TIFF -> float TIFF (the
#     host's share, taken out of each operator's time), Radiance HDR -> float TIFF and OpenEXR ->
#     OpenEXR (targets: at most 0.5 s each);
#   - the median time of every stage of those runs (the host's decode, display, plug-in and encode;
#     the plug-in's set-up, document read, navigator, progress window and tiles), read from the
#     measured runs' own standard error with NIMBREL_TIMINGS=1 set, which costs nothing;
#   - the parallel efficiency T1 / (8 x T8) of each operator, pinned with taskset to 1 and to 8
#     processors (the plug-in sizes its thread teams from the affinity set), of the plug-in's whole
#     render (the sum of its stages; target at least 0.7) and, for information, of the file to file
#     wall time.
#
#     bash bench/render/render_bench.sh [WIDTH HEIGHT]
#
# NIMBREL_BENCH_BUILD names the build folder (default build-bench, configured Release here when it
# does not exist). NIMBREL_BENCH_RUNS sets the number of runs (default 3). The peers are installed
# from Debian with apt-get when missing. Every nimbrel-host run is made without DISPLAY, so each pays
# for its private Xvfb's start. Before each run of every program the previous output is removed and
# the disk synced, outside the timing, so that no run pays for writing back the one before. A stage
# line missing from a run's standard error stops the benchmark with an error.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${NIMBREL_BENCH_BUILD:-$root/build-bench}"
runs="${NIMBREL_BENCH_RUNS:-3}"
width="${1:-6000}"
height="${2:-4000}"
peers="$(cd "$root/../shared/bench" 2>/dev/null && pwd || true)"
unset DISPLAY

if [ "$(nproc)" -lt 8 ]; then
    echo "render_bench.sh: the parallel efficiency needs 8 processors, this process may use $(nproc)" >&2
    exit 1
fi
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
cmake --build "$build" --target nimbrel-host Nimbrel bench_render_scene bench_host_io >/dev/null
host="$build/host/nimbrel-host"
plugin="$build/Nimbrel.plugin/Contents/Linux/Nimbrel.so"
# The host's test plug-in (built with the tests) moves every pixel through the same interface and does
# next to nothing with it: its run is the host's share (file in and out, private display, transfers).
baseline="$build/tests/host/nimbrel_test_plugin.so"
cmake --build "$build" --target nimbrel_test_plugin >/dev/null 2>&1 || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/render/bench_render_scene" "$width" "$height" "$work/scene.tif" "$work/scene.exr"
"$build/bench/host/bench_host_io" "$work/scene.tif" "$work/scene.hdr" >/dev/null

host_stages=(decode display plug-in encode)
plugin_stages=(set-up "document read" navigator "progress window" tiles)

# Reads the stage lines of one run's standard error into the stages file ("name<TAB>stage<TAB>seconds")
# with three sums per run: "whole render" (the plug-in's stages), "rest" (the host's plug-in stage
# less the plug-in's own, the calls around them) and "outside" (the run's wall time `wall` less the
# host's stages: the process's start and exit). `kind` says which lines the run must have printed:
# none, host (the test plug-in prints none) or all.
collect_stages() {
    local name=$1 run=$2 kind=$3 wall=$4
    [ "$kind" != none ] || return 0
    local lines
    lines=$(sed -n -E 's/^(nimbrel|nimbrel-host): (.*[^ ]) +([0-9]+\.[0-9]+) s$/\1: \2\t\3/p' "$work/stderr")
    local required=() stage count
    for stage in "${host_stages[@]}"; do required+=("nimbrel-host: $stage"); done
    if [ "$kind" = all ]; then
        for stage in "${plugin_stages[@]}"; do required+=("nimbrel: $stage"); done
    fi
    for stage in "${required[@]}"; do
        count=$(awk -F'\t' -v s="$stage" '$1 == s' <<<"$lines" | wc -l)
        if [ "$count" -ne 1 ]; then
            echo "render_bench.sh: $name, run $((run + 1)): $count line(s) \"$stage ... s\" on standard error," \
                "expected 1 (with NIMBREL_TIMINGS=1 set); its standard error:" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
    done
    awk -F'\t' -v n="$name" -v wall="$wall" -v all="$([ "$kind" = all ] && echo 1 || echo 0)" '
        $1 ~ /^nimbrel-host: / { s = substr($1, 15); t[s] = $2; print n "\t" s "\t" $2 }
        $1 ~ /^nimbrel: / { s = substr($1, 10); t[s] = $2; print n "\t" s "\t" $2 }
        END {
            w = all ? t["set-up"] + t["document read"] + t["navigator"] + t["progress window"] + t["tiles"] : 0
            if (all) printf "%s\twhole render\t%.3f\n", n, w
            printf "%s\trest\t%.3f\n", n, t["plug-in"] - w
            printf "%s\toutside\t%.3f\n", n, wall - t["decode"] - t["display"] - t["plug-in"] - t["encode"]
        }' <<<"$lines" >>"$stages_file"
}

# Runs the command `runs` times (`kind` as for collect_stages); records "name median-seconds
# min-seconds peak-MB" in the table.
table="$work/table"
stages_file="$work/stages"
: >"$stages_file"
measure() {
    local name=$1 kind=$2
    shift 2
    local times=() peak=0
    for ((i = 0; i < runs; i++)); do
        rm -f "$work/out.tif" "$work/out.exr"
        sync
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
        collect_stages "$name" "$i" "$kind" "${times[-1]}"
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -g)
    printf '%s %s %s %s\n' "$name" "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$(head -1 <<<"$sorted")" \
        "$((peak / 1024))" >>"$table"
}

# Sets `run_cmd` to nimbrel-host with the plug-in on the operator $1 from scene.$2 to out.$3, pinned
# with `taskset -c $4` when $4 is given.
nimbrel_cmd() {
    run_cmd=()
    [ -z "${4:-}" ] || run_cmd=(taskset -c "$4")
    run_cmd+=(env HOME="$work/home-$1" XDG_CACHE_HOME="$work/cache" NIMBREL_TIMINGS=1
        "$host" --silent --plugin "$plugin" "$work/scene.$2" "$work/out.$3")
}

for op in Compressor Receptor Simplex; do
    mkdir -p "$work/home-$op/.fltk/nimbrel.org"
    printf '{"load": 1, "Nimbrel": {"Active": "%s"}}\n' "$op" >"$work/home-$op/.fltk/nimbrel.org/nimbrel 3.0.1.prefs"
    nimbrel_cmd "$op" tif tif
    measure "nimbrel-$op" all "${run_cmd[@]}"
done
if [ -f "$baseline" ]; then
    for pair in "tif tif" "hdr tif" "exr exr"; do
        read -r in out <<<"$pair"
        name="host-only"
        [ "$pair" = "tif tif" ] || name="host-only:$in->$out"
        measure "$name" host env HOME="$work/home-Simplex" NIMBREL_TIMINGS=1 "$host" --silent --plugin "$baseline" \
            "$work/scene.$in" "$work/out.$out"
    done
fi
for op in Compressor Receptor Simplex; do
    nimbrel_cmd "$op" tif tif 0
    measure "nimbrel-$op@1cpu" all "${run_cmd[@]}"
    nimbrel_cmd "$op" tif tif 0-7
    measure "nimbrel-$op@8cpu" all "${run_cmd[@]}"
done
measure pfstmo_fattal02 none bash -c "pfsin '$work/scene.exr' | pfstmo_fattal02 | pfsout '$work/out.tif'"
measure pfstmo_drago03 none bash -c "pfsin '$work/scene.exr' | pfstmo_drago03 | pfsout '$work/out.tif'"
if [ -n "$peers" ] && [ -f "$peers/rawtherapee-drc.pp3" ]; then
    mkdir -p "$work/home-rt"
    measure rawtherapee-drc none env HOME="$work/home-rt" rawtherapee-cli -q -o "$work/out.tif" \
        -p "$peers/rawtherapee-drc.pp3" -t -b16 -Y -c "$work/scene.tif"
fi

# The median of every stage over the runs: "name<TAB>stage<TAB>seconds".
medians="$work/medians"
sort -t"$(printf '\t')" -k1,1 -k2,2 -k3,3g "$stages_file" | awk -F'\t' '
    { k = $1 FS $2; if (!(k in n)) order[++keys] = k; v[k, ++n[k]] = $3 }
    END { for (i = 1; i <= keys; i++) { k = order[i]; print k FS v[k, int((n[k] + 1) / 2)] } }' >"$medians"
stage() { awk -F'\t' -v n="$1" -v s="$2" '$1 == n && $2 == s { print $3 }' "$medians"; }

document_mb=$((width * height * 12 / 1048576))
echo "scene: $width x $height, float document $document_mb MB; $runs runs each; $(nproc) processors;" \
    "file to file; scene.tif unless named"
printf '%-26s %10s %10s %10s\n' program "median s" "best s" "peak MB"
while read -r name median best peak; do
    printf '%-26s %10.2f %10.2f %10d\n' "$name" "$median" "$best" "$peak"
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
echo "stages, median seconds over the runs above (NIMBREL_TIMINGS=1 set in them): the host's decode,"
echo "display (waiting for its Xvfb), plug-in and encode; within plug-in, the plug-in's set-up, document read,"
echo "navigator, progress window and tiles, and the rest (the host's calls around them); outside = wall time"
echo "less the host's stages (process start and exit); - = none (the test plug-in prints no stages):"
columns=(decode display set-up "document read" navigator "progress window" tiles rest plug-in encode outside)
printf '%-26s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n' program decode display set-up read navig. window \
    tiles rest plug-in encode outside
while read -r name _; do
    awk -F'\t' -v n="$name" '$1 == n { found = 1 } END { exit !found }' "$medians" || continue
    row=()
    for column in "${columns[@]}"; do
        v=$(stage "$name" "$column")
        row+=("${v:--}")
    done
    printf '%-26s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n' "$name" "${row[@]}"
done <"$table"

echo
ratio pfstmo_fattal02 nimbrel-Compressor 10
ratio rawtherapee-drc nimbrel-Compressor 3
ratio pfstmo_drago03 nimbrel-Receptor 5
for op in Compressor Receptor Simplex; do
    awk -v n="nimbrel-$op" -v d="$document_mb" '$1 == n {
        r = $4 / d; printf "%-34s %6.2fx  (target <= 3x: %s)\n", n " peak / document", r, (r <= 3 ? "met" : "MISSED") }' "$table"
done
for name in "host-only:hdr->tif" "host-only:exr->exr"; do
    awk -v n="$name" '$1 == n {
        printf "%-34s %6.2f s (target <= 0.5 s: %s)\n", n " median", $2, ($2 <= 0.5 ? "met" : "MISSED") }' "$table"
done

echo
echo "parallel efficiency T1 / (8 x T8), taskset -c 0 against taskset -c 0-7, medians over the runs:"
printf '%-34s %8s %8s %10s\n' "" "T1 s" "T8 s" efficiency
for op in Compressor Receptor Simplex; do
    t1=$(stage "nimbrel-$op@1cpu" "whole render")
    t8=$(stage "nimbrel-$op@8cpu" "whole render")
    awk -v n="$op whole render" -v a="$t1" -v b="$t8" 'BEGIN {
        e = a / (8 * b); printf "%-34s %8.3f %8.3f %10.2f  (target >= 0.7: %s)\n", n, a, b, e, (e >= 0.7 ? "met" : "MISSED") }'
    t1=$(value "nimbrel-$op@1cpu" 2)
    t8=$(value "nimbrel-$op@8cpu" 2)
    awk -v n="$op file to file" -v a="$t1" -v b="$t8" 'BEGIN {
        printf "%-34s %8.3f %8.3f %10.2f  (for information)\n", n, a, b, a / (8 * b) }'
done
