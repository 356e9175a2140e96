#!/usr/bin/env bash
# Writes the message template of every text the program shows (the `_`
# calls, and the names marked with wxTRANSLATE or N_ that are stored
# untranslated and shown translated) to the file given.
# Usage: po/extract.sh <out.pot> [version]
# Locations name the file only, so moving code does not touch the catalogues.
set -euo pipefail
out=$1
version=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The command-line analyser speaks English only; its texts stay out.
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | grep -v '^src/analyze/' | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --output="$out" \
  --keyword=_ --keyword=wxTRANSLATE --keyword=N_ \
  --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2 \
  --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 \
  --add-comments=TRANSLATORS: --sort-by-file --no-wrap --add-location=file \
  --msgid-bugs-address=quintavo@example.org \
  --package-name=Quintavo ${version:+--package-version="$version"} \
  --copyright-holder="The Quintavo developers" \
  "${sources[@]}"
