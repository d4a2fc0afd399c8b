#!/usr/bin/env bash
# Builds the application's images into the resources folder: icons from the Adwaita icon theme
# (CC-BY-SA 3.0 / LGPL 3, Debian package adwaita-icon-theme), converted to the names the program
# loads, and a few drawn here (the Pali letters, colour swatches, font-size steps).
# Usage: make-images.sh OUTPUT_DIR THAI_FONT_FILE
set -euo pipefail
out=$1
font=$2
mkdir -p "$out"
theme=/usr/share/icons/Adwaita/48x48

icon() { # name in theme (any context folder), output file, size
  local src
  src=$(ls "$theme"/*/"$1".png 2>/dev/null | head -n 1)
  if [ -z "$src" ]; then echo "missing icon $1" >&2; return 1; fi
  convert "$src" -background none -resize "$3x$3" "$out/$2"
}
swatch() { # colour, output file
  convert -size 16x16 "xc:$1" -fill none -stroke '#808080' -draw 'rectangle 0,0 15,15' "$out/$2"
}
letter() { # text, output file
  convert -size 24x24 -background white -fill black -font "$font" -gravity center \
    -pointsize 20 "label:$1" "$out/$2"
}

icon system-search search.png 32
icon preferences-desktop-font fonts.png 32
icon go-previous left.png 32
icon go-next right.png 32
icon document-open read.png 32
icon document-save-as import.png 32 2>/dev/null || icon document-open import.png 32
icon document-send export.png 32 2>/dev/null || icon document-save export.png 32
icon preferences-system setting.png 32
icon edit-delete file_delete.png 32
icon starred star.png 32
icon accessories-text-editor edit-notes.png 32
icon avatar-default account.png 32
icon accessories-dictionary thaidict.png 32
icon accessories-dictionary palidict.png 32
icon accessories-dictionary palieng.png 32
icon edit-find zoom_paper.png 32
icon format-justify-fill layout.png 32
icon document-save save.png 32
icon document-print print.png 32
icon edit-clear clear.png 32
icon help-about about.png 32
icon text-x-generic header.png 32
icon emblem-default ok.png 32
icon process-stop not_ok.png 32
convert "$out/layout.png" "$out/layout.gif" && rm "$out/layout.png"

# The note editor's toolbar, at 16 pixels.
icon document-save rt_save.png 16
icon format-text-bold rt_bold.png 16
icon format-text-italic rt_italic.png 16
icon format-text-underline rt_underline.png 16
icon format-justify-left rt_alignleft.png 16
icon format-justify-center rt_centre.png 16
icon format-justify-right rt_alignright.png 16
icon format-indent-less rt_indentless.png 16
icon format-indent-more rt_indentmore.png 16
icon preferences-desktop-font rt_font.png 16
icon preferences-color-symbolic.symbolic rt_colour.png 16
icon insert-text rt_enter.png 16

# Icons in .ico form.
for pair in "accessories-dictionary dict.ico" "edit-find zoom_paper.ico" "accessories-dictionary pothi_64_icon.ico"; do
  set -- $pair
  src=$(ls "$theme"/*/"$1".png | head -n 1)
  size=32; [ "$2" = pothi_64_icon.ico ] && size=64
  convert "$src" -background none -resize "${size}x${size}" "$out/$2"
done

# Drawn here.
letter "ฐ" thothan.gif
letter "ญ" yoying.gif
letter "ํ" nikhahit.gif
convert -size 24x24 xc:white -fill black -font "$font" -gravity center -pointsize 16 -annotate 0 "A+" "$out/fontSizeUp.gif"
convert -size 24x24 xc:white -fill black -font "$font" -gravity center -pointsize 16 -annotate 0 "A-" "$out/fontSizeDown.gif"
swatch '#FFFF00' yellow.png
swatch '#99CCFF' mark2.png
swatch '#99FFFF' mark3.png
swatch '#99FFCC' mark4.png
swatch '#FF9999' mark5.png
swatch '#FFFFFF' white.png
