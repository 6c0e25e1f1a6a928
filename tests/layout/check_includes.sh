#!/usr/bin/env bash
# Fails when program code includes against the direction of the targets
# (app -> mainwnd -> view, controls, res -> platform), includes a platform
# header that is not public, or includes the toolkit. The public headers are
# whatever platform/public/ holds. Tests and benchmarks are not checked:
# they may include the insides they test.
#
#   check_includes.sh ROOT      check the tree at ROOT
#   check_includes.sh --self-test
set -uo pipefail

# Folders each program folder may include from, besides platform/public/.
declare -A allowed=(
    [app]="app mainwnd view controls res"
    [mainwnd]="mainwnd view controls res"
    [view]="view"
    [controls]="controls"
    [res]="res"
)
# The one include from a folder above: Help > About is shown by the main
# window, while the dialog lives with the application shell.
exception_mainwnd="app/CDialogAbout.h"
tops="app mainwnd view controls res platform tests bench"

check_tree() {
    local root=$1 bad=0 folder file line target first
    for folder in "${!allowed[@]}"; do
        [ -d "$root/$folder" ] || continue
        while IFS= read -r file; do
            while IFS= read -r line; do
                if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|qt[a-z]*)[/\>] ]]; then
                    echo "$file: includes the toolkit: $line"; bad=1; continue
                fi
                [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
                target=${BASH_REMATCH[1]}
                first=${target%%/*}
                if [ "$first" = "$target" ]; then
                    # A bare name: only a file beside the includer.
                    [ -f "$(dirname "$file")/$target" ] || { echo "$file: $target is not beside it"; bad=1; }
                elif [ "$first" = platform ]; then
                    if [[ $target != platform/public/* || $target == platform/public/*/* ]] \
                        || [ ! -f "$root/$target" ]; then
                        echo "$file: $target is not a public platform header"; bad=1
                    fi
                elif [[ " $tops " == *" $first "* ]]; then
                    if [[ " ${allowed[$folder]} " != *" $first "* ]] \
                        && ! [[ $folder == mainwnd && $target == "$exception_mainwnd" ]]; then
                        echo "$file: $folder/ may not include $target"; bad=1
                    fi
                fi
            done < "$file"
        done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    done
    # Public headers stand alone: program code that includes one must not
    # reach the insides through it.
    if [ -d "$root/platform/public" ]; then
        while IFS= read -r file; do
            while IFS= read -r line; do
                [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(platform/[^\"]+)\" ]] || continue
                target=${BASH_REMATCH[1]}
                if [[ $target != platform/public/* ]]; then
                    echo "$file: a public header includes $target"; bad=1
                fi
            done < "$file"
        done < <(find "$root/platform/public" -type f -name '*.h' | sort)
    fi
    return $bad
}

self_test() {
    local dir fails=0
    dir=$(mktemp -d) || exit 2
    trap 'rm -rf "$dir"' RETURN
    mkdir -p "$dir"/{app,mainwnd,view,controls,res,platform/public,platform/window}
    touch "$dir/platform/public/CWnd.h" "$dir/platform/window/Layer.h"
    printf '#include "platform/public/CWnd.h"\n#include "app/CDialogAbout.h"\n#include "view/V.h"\n' > "$dir/mainwnd/Good.cpp"
    printf '#include "mainwnd/X.h"\n#include "platform/public/CWnd.h"\n' > "$dir/app/Good.cpp"
    check_tree "$dir" >/dev/null || { echo "self-test: a sound tree was refused"; check_tree "$dir"; fails=1; }
    local -a cases=(
        'view/Bad.cpp|#include "controls/CCellEdit.h"|view/ may not include'
        'controls/Bad.cpp|#include "mainwnd/CByteGridDlg.h"|controls/ may not include'
        'mainwnd/Bad.cpp|#include "app/CByteGridApp.h"|mainwnd/ may not include'
        'res/Bad.cpp|#include "platform/window/Layer.h"|not a public platform header'
        'view/Bad.cpp|#include "platform/public/Missing.h"|not a public platform header'
        'app/Bad.cpp|#include <QWidget>|includes the toolkit'
        'platform/public/Bad.h|#include "platform/window/Layer.h"|a public header includes'
    )
    local row path text want out
    for row in "${cases[@]}"; do
        IFS='|' read -r path text want <<< "$row"
        printf '%s\n' "$text" > "$dir/$path"
        out=$(check_tree "$dir") && { echo "self-test: $path with $text passed"; fails=1; }
        [[ $out == *"$want"* ]] || { echo "self-test: $path: expected '$want', got: $out"; fails=1; }
        rm -f "$dir/$path"
    done
    return $fails
}

case "${1:-}" in
    --self-test) self_test ;;
    "") echo "usage: $0 ROOT | --self-test" >&2; exit 2 ;;
    *) check_tree "$1" ;;
esac
