#!/usr/bin/env bash
# Fails when a catalogue in LINGUAS lacks a translation for any text the
# program shows now, has one marked fuzzy, or has a format that does not
# match its original ("%s" and "%d" in the same order).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/extract.sh" "$work/quintavo.pot"
status=0
while read -r lang; do
  [ -n "$lang" ] || continue
  po="$here/$lang.po"
  if ! msgcmp "$po" "$work/quintavo.pot"; then
    echo "$lang.po: texts missing or untranslated (run the quintavo-update-po target and translate them)"
    status=1
  fi
  if ! stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1); then
    echo "$lang.po: $stats"
    status=1
  elif echo "$stats" | grep -Eq 'fuzzy|untranslated'; then
    echo "$lang.po: $stats"
    status=1
  else
    echo "$lang.po: $stats"
  fi
done < "$here/LINGUAS"
exit $status
