#!/usr/bin/env bash
# The main job: renders INPUT into OUTPUT with the Nimbrel plug-in, without the dialog.
# Installs what is missing, builds a Release tree in build/ (only the host and the plug-in; the tests
# build in trees of their own, see scripts/test.sh), then runs nimbrel-host --silent. The build honours
# CMAKE_BUILD_PARALLEL_LEVEL. Exit status: nimbrel-host's (see nimbrel-host --help); 1 when the plug-in is
# not built yet or the arguments are wrong.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
plugin="$build/Nimbrel.plugin/Contents/Linux/Nimbrel.so"
host="$build/host/nimbrel-host"

if [ "$#" -ne 2 ]; then
    echo "usage: bash scripts/render.sh INPUT OUTPUT" >&2
    exit 1
fi
input=$1
output=$2

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_BUILD_TESTS=OFF \
    -DNIMBREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target nimbrel-host
# The plug-in joins the build once its target exists; until then there is nothing to render with.
targets=$(cmake --build "$build" --target help)
if grep -q '^Nimbrel: ' <<<"$targets"; then
    cmake --build "$build" --target Nimbrel
fi
if [ ! -f "$plugin" ]; then
    echo "render.sh: the Nimbrel plug-in is not built yet ($plugin is missing): the tone-mapping filter" \
        "arrives with later work, so there is nothing to render with today." >&2
    exit 1
fi
mkdir -p "$(dirname "$output")"
exec "$host" --silent --plugin "$plugin" "$input" "$output"
