#!/usr/bin/env bash
# make_completion.sh TEMPLATE OUTPUT PART_NAMES NAME=PROGRAM...
# Writes the bash completion of the programs: TEMPLATE with each program's
# options, from its --help, for @COMPLETION_TABLE@, and the parts of the show
# that the program PART_NAMES prints for @COMPLETION_PARTS@.
set -euo pipefail
template=$1
output=$2
part_names=$3
parts=$("$part_names" | tr '\n' ' ')
parts=${parts% }
shift 3
here=$(dirname "$0")
table=
for entry in "$@"; do
  name=${entry%%=*}
  help=$("${entry#*=}" --help)
  options= files= folders= valued=
  while read -r option value; do
    options+=" $option"
    case $value in
      '') ;;
      FILE) files+=" $option" ;;
      DIR) folders+=" $option" ;;
      *) valued+=" $option" ;;
    esac
  done < <(awk -f "$here/help_options.awk" <<<"$help")
  [ -n "$options" ] || { echo "make_completion.sh: $name --help lists no options" >&2; exit 1; }
  table+="    $name)"$'\n'
  table+="      options='${options# }'"$'\n'
  table+="      files='${files# }' folders='${folders# }' valued='${valued# }' ;;"$'\n'
done
[ -n "$parts" ] || { echo "make_completion.sh: $part_names names no parts" >&2; exit 1; }
mkdir -p "$(dirname "$output")"
while IFS= read -r line; do
  if [ "$line" = @COMPLETION_TABLE@ ]; then
    printf '%s' "$table"
  else
    printf '%s\n' "${line//@COMPLETION_PARTS@/$parts}"
  fi
done <"$template" >"$output.tmp"
mv "$output.tmp" "$output"
