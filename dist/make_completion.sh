#!/usr/bin/env bash
# make_completion.sh TEMPLATE OUTPUT NAME=PROGRAM...
# Writes the bash completion of the programs: TEMPLATE with each program's
# options, from its --help, for @COMPLETION_TABLE@. The values an option
# accepts, when they are a fixed few, are those the program names when it
# refuses one ("option '--scaling': expects one of sharp, pixel-perfect").
set -euo pipefail
template=$1
output=$2
shift 2
here=$(dirname "$0")
table=
for entry in "$@"; do
  name=${entry%%=*}
  program=${entry#*=}
  help=$("$program" --help)
  options= files= folders= valued= choices=
  while read -r option value; do
    options+=" $option"
    case $value in
      '') ;;
      FILE) files+=" $option" ;;
      DIR) folders+=" $option" ;;
      *)
        valued+=" $option"
        # A value no option takes; --help answers when the option takes it.
        refusal=$("$program" "$option" '?' --help 2>&1 >/dev/null | head -n 1) || true
        if [[ $refusal == *": option '$option': expects one of "* ]]; then
          words=${refusal##*expects one of }
          choices+="        $option) choices='${words//, / }' ;;"$'\n'
        fi
        ;;
    esac
  done < <(awk -f "$here/help_options.awk" <<<"$help")
  [ -n "$options" ] || { echo "make_completion.sh: $name --help lists no options" >&2; exit 1; }
  table+="    $name)"$'\n'
  table+="      options='${options# }'"$'\n'
  table+="      files='${files# }' folders='${folders# }' valued='${valued# }'"$'\n'
  table+="      case \$prev in"$'\n'"$choices      esac ;;"$'\n'
done
mkdir -p "$(dirname "$output")"
while IFS= read -r line; do
  if [ "$line" = @COMPLETION_TABLE@ ]; then
    printf '%s' "$table"
  else
    printf '%s\n' "$line"
  fi
done <"$template" >"$output.tmp"
mv "$output.tmp" "$output"
