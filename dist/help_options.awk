# Reads a program's --help and prints the options it lists, one a line, each
# with the name of its value when it takes one: "-c FILE", "--config FILE",
# "--nosound". An option's line starts with a dash after the indent; its
# names and value are what comes before the first gap of two spaces.
/^ +-/ {
  line = $0
  sub(/^ +/, "", line)
  split(line, columns, /  +/)
  names = columns[1]
  value = ""
  if (match(names, / [^ ,-][^ ,]*$/)) {
    value = " " substr(names, RSTART + 1)
    names = substr(names, 1, RSTART - 1)
  }
  count = split(names, name, /, */)
  for (i = 1; i <= count; i++)
    if (name[i] ~ /^--?[A-Za-z][A-Za-z0-9-]*$/) print name[i] value
}
