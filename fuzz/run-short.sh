#!/usr/bin/env bash
# Builds both fuzz targets and runs each for a short while (FUZZ_SECONDS,
# default 20) from fresh seed corpora. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz/build.sh
seconds=${FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/module" "$work/config"
build-fuzz/make_seeds "$work/module" "$work/config"
for target in module config; do
  echo "fuzz: $target for ${seconds}s"
  build-fuzz/${target}_fuzz -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/$target" 2>&1 | tail -n 12
done
