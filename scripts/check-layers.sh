#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, printing the file, the
# line and the include. Layers, top to bottom:
#   app -> maintenance -> engine -> model -> tools, storage -> platform (gui -> forms -> win -> rtl)
# sim/ uses platform/ only; bench/ anything but tests/; tests/ and fuzz/ anything. Only app/ (and
# bench/, tests/) may include the renderer, platform/gui.
# One grep over the whole tree, judged by one awk: a second or so.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' '*.hpp' '*.cc' |
  { xargs -0 -r grep -nH '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true; } |
  awk '
    # What a folder may include, besides the standard and system headers; "*" for anything.
    function allowed(file) {
      if (file ~ /^platform\/rtl\//) return "platform/rtl"
      if (file ~ /^platform\/win\//) return "platform/rtl platform/win"
      if (file ~ /^platform\/forms\//) return "platform/rtl platform/win platform/forms"
      if (file ~ /^platform\/gui\//) return "platform/rtl platform/win platform/forms platform/gui"
      if (file ~ /^storage\//) return "platform storage"
      if (file ~ /^tools\//) return "platform tools"
      if (file ~ /^model\//) return "platform storage tools model"
      if (file ~ /^engine\//) return "platform storage tools model engine"
      if (file ~ /^maintenance\//) return "platform storage tools model engine maintenance"
      if (file ~ /^app\//) return "platform storage tools model engine maintenance app"
      if (file ~ /^sim\//) return "platform sim"
      if (file ~ /^bench\//) return "platform storage tools model engine maintenance app sim bench"
      return "*"
    }
    {
      # FILE:LINE:#include "HEADER" ...
      colon = index($0, ":"); file = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
      colon = index(rest, ":"); line = substr(rest, 1, colon - 1); rest = substr(rest, colon + 1)
      rest = substr(rest, index(rest, "\"") + 1); include = substr(rest, 1, index(rest, "\"") - 1)
      prefixes = allowed(file)
      if (prefixes == "*") next
      ok = 0
      n = split(prefixes, p, " ")
      for (i = 1; i <= n; ++i) if (index(include, p[i] "/") == 1) ok = 1
      # The renderer is for the entry point (app/) and the benchmarks, not the layers between.
      if (include ~ /^platform\/gui\// && file !~ /^(app|platform\/gui|bench)\//) ok = 0
      if (!ok) {
        printf "%s:%s: includes \"%s\", a layer above its own (allowed: %s)\n", file, line, include, prefixes
        status = 1
      }
    }
    END {
      if (!status) print "check-layers: every include points down"
      exit status
    }'
