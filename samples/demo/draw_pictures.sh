#!/usr/bin/env bash
# Draws the sample game's pictures as 8-bit PNG files into the folder given (ImageMagick).
set -euo pipefail
out="$1"
mkdir -p "$out"

# Background: a sky gradient over a green hill, with a sun. No transparency.
convert -size 640x480 gradient:'#6fa8dc-#d9ecff' \
  -fill '#6aa84f' -draw 'ellipse 320,560 520,200 0,360' \
  -fill '#ffd966' -draw 'circle 520,90 560,90' \
  -depth 8 "PNG24:$out/bg_sky.png"

# The same hill in the evening, for the change of scene.
convert -size 640x480 gradient:'#3d1c4f-#f6a04d' \
  -fill '#38571a' -draw 'ellipse 320,560 520,200 0,360' \
  -fill '#ff7b39' -draw 'circle 120,300 150,300' \
  -depth 8 "PNG24:$out/bg_evening.png"

# The mask of the evening's wipe: white on the left turns over first, black on the right last.
convert -size 640x480 -define gradient:direction=east gradient:white-black \
  -colorspace Gray -depth 8 "PNG24:$out/wipe.png"

# A figure with transparent surroundings: head, body, arms.
convert -size 200x300 xc:none \
  -fill '#f4cccc' -draw 'circle 100,60 100,20' \
  -fill '#3d85c6' -draw 'roundrectangle 50,100 150,280 20,20' \
  -draw 'roundrectangle 20,110 45,220 10,10' -draw 'roundrectangle 155,110 180,220 10,10' \
  -depth 8 "PNG32:$out/chara_aoi.png"

# A translucent panel with a light border: panel WIDTH HEIGHT FILL BORDER STROKE RADIUS FILE.
panel() {
  convert -size "$1x$2" xc:none -fill "$3" -stroke "$4" -strokewidth "$5" \
    -draw "roundrectangle 1,1 $(($1 - 2)),$(($2 - 2)) $6,$6" -depth 8 "PNG32:$out/$7"
}
# Message window frame and name plate.
panel 620 130 'rgba(0,0,32,0.72)' 'rgba(255,255,255,0.9)' 2 12 msg_frame.png
panel 160 32 'rgba(96,32,112,0.9)' 'rgba(255,255,255,0.9)' 2 8 msg_plate.png
# The backlog's screen: the scene darkened under the page shown again.
panel 640 480 'rgba(0,0,16,0.82)' 'rgba(255,255,255,0.6)' 2 16 backlog_bg.png
# Choice frames, plain and highlighted.
panel 400 48 'rgba(0,0,48,0.75)' 'rgba(255,255,255,0.8)' 2 10 sel_frame.png
panel 400 48 'rgba(64,96,192,0.85)' white 3 10 sel_frame_on.png

# The click-wait indicator, blinking: a triangle pointing down (hard edges, so that it is one
# colour), and an empty picture of the same size for its dark half.
convert -size 16x16 xc:none +antialias -fill '#ffd966' -draw 'polygon 2,4 14,4 8,13' \
  -depth 8 "PNG32:$out/click_wait.png"
convert -size 16x16 xc:none -depth 8 "PNG32:$out/click_blank.png"
