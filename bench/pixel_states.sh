#!/bin/sh
# Pictures of the main window in a set of states, at scale 1 and 2, and,
# given a folder of pictures from another tree, the number of pixels that
# differ in each (ImageMagick's compare -metric AE; 0 everywhere passes).
#   bench/pixel_states.sh BUILD_DIR OUT_DIR [BASELINE_DIR]
set -eu
build=$1 out=$2 baseline=${3:-}
for scale in 1 2; do
    mkdir -p "$out/x$scale"
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$build/bench/mainwnd/pixel_states" "$out/x$scale"
done
[ -z "$baseline" ] && exit 0
status=0
for png in "$baseline"/x*/*.png; do
    rel=${png#"$baseline"/}
    # compare answers 1 when the pictures differ, 2 on an error.
    diff=$(compare -metric AE "$png" "$out/$rel" null: 2>&1) || true
    echo "$rel: $diff"
    [ "$diff" = 0 ] || status=1
done
exit $status
