#!/usr/bin/env bash
# Fails when program code includes against the direction of the targets
# (app -> mainwnd -> view, controls, res -> platform), includes a platform
# header that is not public, or includes the toolkit. The public headers are
# whatever platform/public/ holds. Tests and benchmarks are not checked:
# they may include the insides they test.
#
# Inside the platform layer the folders stand in one order, lowest first
# (layer_order). A folder may include its own headers, the one header of a
# lower folder (named after it: window/Window.h), public/ headers and
# testing/Seam.h, the layer's one way to a stand-in; nothing else.
# testing/ sits on top and may include anything.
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

layer_order=(base text files drawing window syscontrols dialogs accessibility application)
rank_of() {
    local i
    for i in "${!layer_order[@]}"; do
        [ "${layer_order[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

# The folder header's name: the folder's, case aside (window/Window.h,
# syscontrols/SysControls.h).
is_folder_header() {
    [ "${2,,}" = "${1,,}.h" ]
}

check_layer() {
    local root=$1 bad=0 dir folder file line target to name rank torank
    [ -d "$root/platform" ] || return 0
    for dir in "$root"/platform/*/; do
        folder=$(basename "$dir")
        [[ $folder == public || $folder == testing ]] && continue
        if [ "$(rank_of "$folder")" -lt 0 ]; then
            echo "platform/$folder/ is not in the layer's order"; bad=1; continue
        fi
    done
    for folder in "${layer_order[@]}"; do
        [ -d "$root/platform/$folder" ] || continue
        rank=$(rank_of "$folder")
        while IFS= read -r file; do
            while IFS= read -r line; do
                [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"platform/([^\"]+)\" ]] || continue
                target=${BASH_REMATCH[1]}
                to=${target%%/*}
                name=${target#*/}
                [ "$to" = public ] || [ "$target" = testing/Seam.h ] || [ "$to" = "$folder" ] && continue
                torank=$(rank_of "$to")
                if [ "$torank" -lt 0 ]; then
                    echo "$file: platform/$target is not for the layer's folders"; bad=1
                elif [ "$torank" -gt "$rank" ]; then
                    echo "$file: $folder/ lies below $to/ and may not include platform/$target"; bad=1
                elif [[ $name == */* ]] || ! is_folder_header "$to" "$name"; then
                    echo "$file: platform/$target is private to $to/"; bad=1
                fi
            done < "$file"
        done < <(find "$root/platform/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
    done
    return $bad
}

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
    check_layer "$root" || bad=1
    return $bad
}

self_test() {
    local dir fails=0
    dir=$(mktemp -d) || exit 2
    trap 'rm -rf "$dir"' RETURN
    mkdir -p "$dir"/{app,mainwnd,view,controls,res} "$dir"/platform/{public,testing,base,drawing,window,dialogs}
    touch "$dir/platform/public/CWnd.h" "$dir/platform/window/Window.h" "$dir/platform/window/WindowRecord.h" \
        "$dir/platform/drawing/Drawing.h" "$dir/platform/drawing/CellImages.h" "$dir/platform/dialogs/Dialogs.h" \
        "$dir/platform/base/Base.h" "$dir/platform/base/Assert.h" "$dir/platform/testing/Seam.h" "$dir/platform/testing/PlatformTesting.h"
    printf '#include "platform/public/CWnd.h"\n#include "app/CDialogAbout.h"\n#include "view/V.h"\n' > "$dir/mainwnd/Good.cpp"
    printf '#include "mainwnd/X.h"\n#include "platform/public/CWnd.h"\n' > "$dir/app/Good.cpp"
    printf '%s\n' '#include "platform/window/WindowRecord.h"' '#include "platform/drawing/Drawing.h"' \
        '#include "platform/base/Base.h"' '#include "platform/public/CWnd.h"' '#include "platform/testing/Seam.h"' \
        '#include <QWidget>' > "$dir/platform/window/Good.cpp"
    printf '%s\n' '#include "platform/window/Window.h"' '#include "platform/drawing/Drawing.h"' > "$dir/platform/dialogs/Good.cpp"
    printf '%s\n' '#include "platform/drawing/CellImages.h"' '#include "platform/dialogs/Dialogs.h"' > "$dir/platform/testing/Good.cpp"
    check_tree "$dir" >/dev/null || { echo "self-test: a sound tree was refused"; check_tree "$dir"; fails=1; }
    local -a cases=(
        'view/Bad.cpp|#include "controls/CCellEdit.h"|view/ may not include'
        'controls/Bad.cpp|#include "mainwnd/CByteGridDlg.h"|controls/ may not include'
        'mainwnd/Bad.cpp|#include "app/CByteGridApp.h"|mainwnd/ may not include'
        'res/Bad.cpp|#include "platform/window/Window.h"|not a public platform header'
        'view/Bad.cpp|#include "platform/public/Missing.h"|not a public platform header'
        'app/Bad.cpp|#include <QWidget>|includes the toolkit'
        'platform/public/Bad.h|#include "platform/window/Window.h"|a public header includes'
        'platform/window/Bad.cpp|#include "platform/dialogs/Dialogs.h"|window/ lies below dialogs/'
        'platform/drawing/Bad.cpp|#include "platform/window/Window.h"|drawing/ lies below window/'
        'platform/window/Bad.cpp|#include "platform/drawing/CellImages.h"|private to drawing/'
        'platform/dialogs/Bad.cpp|#include "platform/window/WindowRecord.h"|private to window/'
        'platform/drawing/Bad.cpp|#include "platform/base/Assert.h"|private to base/'
        'platform/window/Bad.cpp|#include "platform/testing/PlatformTesting.h"|not for the layer'"'"'s folders'
        'platform/extra/Bad.cpp|#include "platform/public/CWnd.h"|not in the layer'"'"'s order'
    )
    local row path text want out
    for row in "${cases[@]}"; do
        IFS='|' read -r path text want <<< "$row"
        mkdir -p "$(dirname "$dir/$path")"
        printf '%s\n' "$text" > "$dir/$path"
        out=$(check_tree "$dir") && { echo "self-test: $path with $text passed"; fails=1; }
        [[ $out == *"$want"* ]] || { echo "self-test: $path: expected '$want', got: $out"; fails=1; }
        rm -f "$dir/$path"
        [ -d "$dir/platform/extra" ] && rm -rf "$dir/platform/extra"
    done
    return $fails
}

case "${1:-}" in
    --self-test) self_test ;;
    "") echo "usage: $0 ROOT | --self-test" >&2; exit 2 ;;
    *) check_tree "$1" ;;
esac
