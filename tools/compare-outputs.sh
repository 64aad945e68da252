#!/usr/bin/env bash
# Runs two builds of the console program on the example projects and on the
# 4,000-object benchmark project and compares every file they write, byte
# for byte, after masking the generation date and time (banner lines, the
# HTML title, the EDS creation and modification fields).
#   tools/compare-outputs.sh <zvx_cli before> <zvx_cli after> [bench_run]
# bench_run (default: the one beside <zvx_cli after>) saves the benchmark
# project; OBJECTS=<n> changes its size (default 4000), OBJECTS=0 leaves it
# out. Both programs run in one and the same folder, so that paths written
# into the files agree. Exit 0 when every file agrees, 1 when any differs.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 <zvx_cli before> <zvx_cli after> [bench_run]" >&2
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
bench=${3:-$(dirname "$after")/bench_run}
objects=${OBJECTS:-4000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/zvx-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

projects=("$root/examples/pump.qvxt" "$root/examples/engine.qvxp" "$root/examples/gateway.qvxp")
# The pump with an object name beyond ASCII: Hangul, an emoji (a surrogate
# pair in UTF-16) and umlauts, which the writers' plain-text paths
# must pass on as UTF-8 like any other text.
sed -e 's/^0x1017\\name=.*/0x1017\\name=출력 바이트 😀 Größe/' "$root/examples/pump.qvxt" >"$work/pumpwide.qvxt"
grep -q '^0x1017\\name=출력' "$work/pumpwide.qvxt"
projects+=("$work/pumpwide.qvxt")
if [[ $objects -gt 0 ]]; then
  "$bench" --save-project "$objects" "$work/bench$objects.qvxp"
  projects+=("$work/bench$objects.qvxp")
fi

# The date and time a run writes: "Fri Dec 18 05:09:30 2026", "05:09AM",
# "12-18-2026".
mask=(sed -E -i
  -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<date>/g'
  -e 's/^((Creation|Modification)Time=).*/\1<time>/'
  -e 's/^((Creation|Modification)Date=).*/\1<date>/')

status=0
for project in "${projects[@]}"; do
  name=$(basename "$project")
  for side in before after; do
    program=$before
    [[ $side == after ]] && program=$after
    rm -rf "$work/run"
    mkdir "$work/run"
    cp "$project" "$work/run/"
    set +e
    (cd "$work/run" && "$program" -project "$name" >"$work/run/console.txt" 2>&1)
    echo "exit $?" >>"$work/run/console.txt"
    set -e
    find "$work/run" -type f -print0 | xargs -0 "${mask[@]}"
    mkdir -p "$work/$side"
    mv "$work/run" "$work/$side/$name"
  done
  count=$(find "$work/after/$name" -type f | wc -l)
  if diff -r -q "$work/before/$name" "$work/after/$name"; then
    echo "$name: $count files agree"
  else
    status=1
    echo "$name: DIFFERENT (first lines of each difference below)"
    diff -r "$work/before/$name" "$work/after/$name" | head -40 || true
  fi
done
exit $status
