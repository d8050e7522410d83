#!/usr/bin/env bash
# Renders the program's pictures from their SVG sources (src/ui/images/src) to the PNGs committed under
# src/ui/images, and writes src/ui/images/images.qrc. Run it after changing a source and commit the result.
# Usage: scripts/render-images.sh            (needs rsvg-convert from librsvg2-bin)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/src/ui/images"
src="$dir/src"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
# The drawings' text is set in DejaVu Sans; another face would change the committed pictures.
if ! fc-list 2>/dev/null | grep -q "DejaVu Sans"; then
    echo "DejaVu Sans is missing (apt-get install fonts-dejavu-core)" >&2
    exit 1
fi

# Pictures shown in the windows: source name, resource alias, width and height at scale 1.
# Each is rendered at scale 1 (<name>.png, alias ALIAS) and scale 2 (<name>@2x.png, alias ALIAS@2x).
pictures=(
    "logo            LOGO              208  64"
    "titlestrip      TITLESTRIP        452  64"
    "helpicon        HELPICON           24  24"
    "startpage       STARTPAGE         320 180"
    "errorpage       ERRORPAGE         320 180"
    "updatepage      UPDATEPAGE        320 180"
    "teachermic      TEACHERMIC         96  96"
    "studentmic      STUDENTMIC         96  96"
    "indeterminatemic INDETERMINATEMIC  96  96"
    "about           ABOUT              96  96"
    "channelswitch   CHANNELSWITCH     256 256"
    "nameicon        NAMEICON           48  48"
    "talkrangeicon   TALKRANGEICON      48  48"
    "channelsicon    CHANNELSICON       48  48"
    "channelinfoicon CHANNELINFOICON    48  48"
    "diagnosticsicon DIAGNOSTICSICON    48  48"
    "viewlogicon     VIEWLOGICON        16  16"
    "updateicon      UPDATEICON         64  64"
)
# Application icon for the desktop entry and the window: the small sizes come from a simplified drawing.
appicon_sizes=(16 32 48 64 128 256)
# Sizes that only the icon theme gets (panels, menus, software centres); the window never shows them.
theme_icon_sizes=(22 24 512)

render() { # svg out width height
    rsvg-convert --format=png --width="$3" --height="$4" --output="$2" "$1"
}
render_appicon() { # size; writes icons/hicolor/<size>x<size>/apps/padmist.png
    local out="$dir/icons/hicolor/$1x$1/apps"
    mkdir -p "$out"
    if [ "$1" -le 32 ]; then
        render "$src/appicon-small.svg" "$out/padmist.png" "$1" "$1"
    else
        render "$src/appicon.svg" "$out/padmist.png" "$1" "$1"
    fi
}

qrc="$dir/images.qrc"
{
    echo '<!DOCTYPE RCC>'
    echo '<!-- Written by scripts/render-images.sh; edit the list there. -->'
    echo '<RCC version="1.0">'
    echo '    <qresource prefix="/">'
    for entry in "${pictures[@]}"; do
        read -r name alias w h <<<"$entry"
        render "$src/$name.svg" "$dir/$name.png" "$w" "$h"
        render "$src/$name.svg" "$dir/$name@2x.png" $((w * 2)) $((h * 2))
        echo "        <file alias=\"$alias\">$name.png</file>"
        echo "        <file alias=\"$alias@2x\">$name@2x.png</file>"
    done
    for size in "${appicon_sizes[@]}"; do
        render_appicon "$size"
        echo "        <file alias=\"APPICON$size\">icons/hicolor/${size}x${size}/apps/padmist.png</file>"
    done
    echo '    </qresource>'
    echo '</RCC>'
} >"$qrc.tmp"
for size in "${theme_icon_sizes[@]}"; do
    render_appicon "$size"
done
mkdir -p "$dir/icons/hicolor/scalable/apps"
cp "$src/appicon.svg" "$dir/icons/hicolor/scalable/apps/padmist.svg"
mv "$qrc.tmp" "$qrc"
echo "Rendered ${#pictures[@]} pictures and $((${#appicon_sizes[@]} + ${#theme_icon_sizes[@]})) icon sizes into $dir"
