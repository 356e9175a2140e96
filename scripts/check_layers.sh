#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it may not use.
# Each directory under src/ is a layer; includes name their layer
# ("core/app_settings.h"). The allowed layers below point downwards only:
# plain C++ cores at the bottom, the GUI shell on top, and layers of one
# level (audio, widgets, dialogs, analyze) do not include each other.
set -euo pipefail

src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}"

declare -A allowed=(
  [tuning]=""
  [analysis]=""
  [measure]="analysis tuning"
  [core]="analysis tuning"
  [audio]="measure core analysis tuning"
  [widgets]="measure core analysis tuning"
  [dialogs]="core analysis tuning"
  [analyze]="measure core analysis tuning"
  [app]="audio widgets dialogs core measure analysis tuning"
)

status=0
for dir in "$src"/*/; do
  layer="$(basename "$dir")"
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "check_layers: src/$layer is not a known layer; add it to $0" >&2
    status=1
    continue
  fi
  ok=" $layer ${allowed[$layer]} "
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    header="$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${rest#*:}")"
    case "$header" in
      */*) used="${header%%/*}" ;;
      *.xpm) continue ;; # pictures compiled in from beside the source
      *)
        echo "src/${file#"$src"/}:$line: \"$header\" does not name its layer" >&2
        status=1
        continue
        ;;
    esac
    if [[ "$ok" != *" $used "* ]]; then
      echo "src/${file#"$src"/}:$line: $layer includes \"$header\" from $used, which is not below it" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.in' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
done

if [ "$status" -eq 0 ]; then
  echo "check_layers: every include points downwards"
fi
exit "$status"
