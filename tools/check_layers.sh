#!/usr/bin/env bash
# Fails on an include that breaks the layering of src/ and names each one. A folder may
# include its own headers and those of the folders listed for it, nothing else of ours.
set -u
cd "$(dirname "$0")/../src" || exit 2

base="geometry containers host_api"
core="$base particles simulation"
platform="geometry host_api platform"
# Above the core and the platform the middle folders stand in one order, each using only those
# before it: the file writers, the project, the controls, the preview.
files="$core platform files"
project="$files project"
controls="$project controls"
preview="$controls preview"
middle="$preview"

allowed() {
    case "$1" in
        geometry|containers|host_api) echo "$1" ;;
        particles) echo "$base particles" ;;
        simulation) echo "$core" ;;
        platform) echo "$platform" ;;
        files) echo "$files" ;;
        project) echo "$project" ;;
        controls) echo "$controls" ;;
        preview) echo "$preview" ;;
        editor) echo "$middle editor resources" ;;
        shell) echo "$middle editor shell resources" ;;
        module) echo "$middle editor shell module resources" ;;
        *) echo "" ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    folder=${file#./}
    folder=${folder%%/*}
    permitted=" $(allowed "$folder") "
    if [ "$permitted" = "  " ]; then
        echo "$file: folder '$folder' has no layer; add it to tools/check_layers.sh"
        status=1
        continue
    fi
    while IFS=: read -r line text; do
        include=$(printf '%s' "$text" | sed 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/')
        case "$include" in */*) ;; *) continue ;; esac
        target=${include%%/*}
        case "$permitted" in
            *" $target "*) ;;
            *) echo "src/${file#./}:$line: '$folder' may not include \"$include\""; status=1 ;;
        esac
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ $status -eq 0 ] && echo "layers: every include of src/ keeps to its layer"
exit $status
