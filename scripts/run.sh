#!/usr/bin/env bash
# Fresh machine to running program: installs what is missing, builds, starts orvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec build/bin/orvel "$@"
