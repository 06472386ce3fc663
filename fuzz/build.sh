#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (a project of its
# own, outside the main build): module_fuzz, config_fuzz, and make_seeds
# for the starting corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
cd fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
