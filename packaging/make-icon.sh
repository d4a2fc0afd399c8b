#!/usr/bin/env bash
# Draws the application icon (a palm-leaf brown tile with the Thai letter พ) at the hicolor
# sizes: OUTPUT_DIR/<size>x<size>/apps/org.pothivan.Pothivan.png
# Usage: make-icon.sh OUTPUT_DIR THAI_FONT_FILE
set -euo pipefail
out=$1
font=$2
big="$out/256x256/apps/org.pothivan.Pothivan.png"
mkdir -p "$(dirname "$big")"
convert -size 256x256 xc:none -fill '#8B5A2B' -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill '#F9EFD8' -draw 'roundrectangle 28,28 227,227 28,28' \
  -font "$font" -fill '#5E4933' -gravity center -pointsize 170 -annotate +0+8 'พ' "$big"
for size in 128 64 48; do
  mkdir -p "$out/${size}x${size}/apps"
  convert "$big" -resize "${size}x${size}" "$out/${size}x${size}/apps/org.pothivan.Pothivan.png"
done
