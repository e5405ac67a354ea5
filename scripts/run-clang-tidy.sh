#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's C++
# sources; any finding fails the run. It reads build/compile_commands.json,
# so the build (scripts/setup.sh) must have run first: the compile commands
# name generated files (the version header, the moc files of the tests).
#
#   scripts/run-clang-tidy.sh           every source of the tree (CI)
#   scripts/run-clang-tidy.sh REVISION  the sources changed since the merge
#                                       base of REVISION and HEAD (a changed
#                                       header brings the source of its name)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
cd "$root"

command -v run-clang-tidy >/dev/null || bash scripts/install-packages.sh clang-tidy
[ -f "$build/compile_commands.json" ] || { echo "Önce derleyin: scripts/setup.sh" >&2; exit 1; }

# Sources of the repository only: nothing generated under build/.
if (($#)) && ! git cat-file -e "$1^{commit}" 2>/dev/null; then
    # A shallow clone may not hold the revision: then the whole tree.
    echo "clang-tidy: $1 bu klonda yok; bütün ağaç taranıyor" >&2
    set --
fi
if (($#)); then
    base=$(git merge-base "$1" HEAD)
    mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
    sources=()
    for file in "${changed[@]}"; do
        source="${file%.h}"
        source="${source%.cpp}.cpp"
        [ -f "$source" ] && sources+=("$source")
    done
    mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u | sed '/^$/d')
    if ((${#sources[@]} == 0)); then
        echo "clang-tidy: değişen kaynak dosyası yok"
        exit 0
    fi
else
    mapfile -t sources < <(git ls-files '*.cpp')
fi

# run-clang-tidy takes regular expressions; each source is one, anchored.
patterns=()
for source in "${sources[@]}"; do
    patterns+=("^$(printf '%s' "$root/$source" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$")
done
echo "clang-tidy: ${#sources[@]} kaynak dosyası"
# The runner prints each command line and clang's count of the warnings it
# suppressed in system headers; only the findings are of interest.
set +e +o pipefail
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${patterns[@]}" 2>&1 \
    | sed -e 's/\x1b\[[0-9;]*m//g' -e '/^clang-tidy[-0-9]* /d' -e '/ warnings\? generated\.$/d'
status=${PIPESTATUS[0]}
set -e -o pipefail
((status == 0)) && echo "clang-tidy: bulgu yok"
exit "$status"
