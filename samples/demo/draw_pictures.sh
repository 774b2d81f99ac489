#!/usr/bin/env bash
# Draws the sample game's pictures as PNG files into the folder given (ImageMagick).
set -euo pipefail
out="$1"
mkdir -p "$out"

# Background: a sky gradient over a green hill, with a sun.
convert -size 640x480 gradient:'#6fa8dc-#d9ecff' \
  -fill '#6aa84f' -draw 'ellipse 320,560 520,200 0,360' \
  -fill '#ffd966' -draw 'circle 520,90 560,90' \
  "$out/bg_sky.png"

# A figure with transparent surroundings: head, body, arms.
convert -size 200x300 xc:none \
  -fill '#f4cccc' -draw 'circle 100,60 100,20' \
  -fill '#3d85c6' -draw 'roundrectangle 50,100 150,280 20,20' \
  -fill '#3d85c6' -draw 'roundrectangle 20,110 45,220 10,10' -draw 'roundrectangle 155,110 180,220 10,10' \
  "$out/chara_aoi.png"
