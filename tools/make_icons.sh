#!/usr/bin/env bash
# Renders the drawings under resources/src into the images the program compiles
# in (resources/brevinor/: each icon file and a PNG copy of each of its images
# in icons/NAME/SIZE.png, which the program shows so that it needs no image
# plugin for them) and the main icon's sizes for the desktop entry
# (resources/hicolor/). The results are committed, so a build needs neither
# librsvg2-bin (rsvg-convert) nor icoutils (icotool); run this after changing a
# drawing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/resources/src
out=$root/resources/brevinor
hicolor=$root/resources/hicolor

render() { # drawing, width, height, target
    rsvg-convert --width "$2" --height "$3" --format png "$src/$1.svg" --output "$4"
}

# Image sizes of each icon, largest first: the order in which they are stored.
declare -A icons=(
    [main]="256 128 64 48 32 24 16"
    [additem]="32 24 22 16"
    [shortcuts]="32 24 22 16"
    [algorithm]="32 24 16"
    [copy]="32 24 16"
    [email]="32 24 16"
    [exit]="32 24 16"
    [folder]="32 24 16"
    [help]="32 24 16"
    [home]="32 24 16"
    [settings]="32 24 16"
    [start]="32 24 16"
    [stop]="32 24 16"
)

mkdir -p "$out"
for name in "${!icons[@]}"; do
    images=()
    rm -rf "${out:?}/icons/$name"
    mkdir -p "$out/icons/$name"
    for size in ${icons[$name]}; do
        png=$out/icons/$name/$size.png
        render "$name" "$size" "$size" "$png"
        # A 256-pixel image is kept as PNG inside the icon, as Windows expects.
        if [ "$size" -ge 256 ]; then images+=("--raw=$png"); else images+=("$png"); fi
    done
    icotool --create --output="$out/$name.ico" "${images[@]}"
done

render ok_16_16 16 16 "$out/ok_16_16.png"
render cancel_16_16 16 16 "$out/cancel_16_16.png"
render downarrow 7 4 "$out/downarrow.png"

for size in 16 24 32 48 64 128 256; do
    mkdir -p "$hicolor/${size}x${size}/apps"
    render main "$size" "$size" "$hicolor/${size}x${size}/apps/brevinor.png"
done
mkdir -p "$hicolor/scalable/apps"
cp "$src/main.svg" "$hicolor/scalable/apps/brevinor.svg"
