#!/usr/bin/env bash
# Builds the client and runs it on the embedded demo ERP database, which the
# program creates and seeds on its first run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"
"$root/build/bin/b2b-demo-db" --print-login
exec "$root/build/bin/b2b" "$@"
