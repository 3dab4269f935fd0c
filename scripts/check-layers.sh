#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, printing the file, the
# line and the include. Layers, top to bottom:
#   app -> maintenance -> engine -> model -> tools, storage -> platform (gui -> forms -> win -> rtl)
# sim/ uses platform/ only; bench/ anything but tests/; tests/ and fuzz/ anything. Only app/ (and
# bench/, tests/) may include the renderer, platform/gui.
set -euo pipefail
cd "$(dirname "$0")/.."

# What a folder may include, besides the standard and system headers.
allowed() {
  case "$1" in
    platform/rtl/*) echo "platform/rtl" ;;
    platform/win/*) echo "platform/rtl platform/win" ;;
    platform/forms/*) echo "platform/rtl platform/win platform/forms" ;;
    platform/gui/*) echo "platform/rtl platform/win platform/forms platform/gui" ;;
    storage/*) echo "platform storage" ;;
    tools/*) echo "platform tools" ;;
    model/*) echo "platform storage tools model" ;;
    engine/*) echo "platform storage tools model engine" ;;
    maintenance/*) echo "platform storage tools model engine maintenance" ;;
    app/*) echo "platform storage tools model engine maintenance app" ;;
    sim/*) echo "platform sim" ;;
    bench/*) echo "platform storage tools model engine maintenance app sim bench" ;;
    *) echo "*" ;;
  esac
}

status=0
while IFS= read -r file; do
  prefixes=$(allowed "$file")
  [ "$prefixes" = "*" ] && continue
  while IFS=: read -r line include; do
    ok=0
    for p in $prefixes; do
      case "$include" in "$p"/*) ok=1 ;; esac
    done
    # The renderer is for the program's entry (app/) and the benchmarks, not the layers between.
    case "$include" in platform/gui/*)
      case "$file" in app/* | platform/gui/* | bench/*) ;; *) ok=0 ;; esac ;;
    esac
    if [ $ok -eq 0 ]; then
      echo "$file:$line: includes \"$include\", a layer above its own (allowed: $prefixes)"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.hpp' '*.cc')

if [ $status -eq 0 ]; then
  echo "check-layers: every include points down"
fi
exit $status
