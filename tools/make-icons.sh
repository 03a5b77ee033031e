#!/usr/bin/env bash
# Renders the program's icon (resources/icons/quillo.svg) into the PNG sizes that ship with it:
# resources/icons/<size>.png for 16 to 256 pixels, for the icon theme and the window.
#
#     tools/make-icons.sh        (needs rsvg-convert: apt-get install librsvg2-bin)
#
# Run it after changing the SVG and commit the PNGs with it; the build uses them as they are.
set -euo pipefail
icons="$(cd "$(dirname "$0")/../resources/icons" && pwd)"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$icons/quillo.svg" --output "$icons/$size.png"
done
