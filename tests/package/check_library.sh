#!/usr/bin/env bash
# Checks that a plug-in file loads into the simulator on any x86-64 Linux with
# glibc OLDEST or newer: it shows exactly the five entry points, needs no
# library beyond the C library's own (libc, libm, libdl, libpthread, libanl,
# and the dynamic loader, which serves thread-local storage and is in every
# process) and OpenGL's libGL.so.1 (which the simulator needs itself), no C++
# runtime and no symbol version newer than OLDEST, takes every other symbol
# from the simulator (its SDK functions) or OpenGL, and carries no symbol table.
# Prints one line per fault and exits 1 when there is any.
#   check_library.sh FILE OLDEST_GLIBC
set -uo pipefail
file="$1" oldest="$2"
faults=0
fault() { echo "FAULT: $(basename "$file") $*"; faults=$((faults + 1)); }
# The first names of a list, and how many more there are.
first_names() { awk '{ for (i = 1; i <= NF && i <= 8; ++i) printf " %s", $i; if (NF > 8) printf " (and %d more)", NF - 8 }'; }

[ -f "$file" ] || { fault "is missing"; exit 1; }

entry_points="XPluginDisable XPluginEnable XPluginReceiveMessage XPluginStart XPluginStop"
allowed_libraries="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 libanl.so.1 ld-linux-x86-64.so.2 libGL.so.1"
# The simulator's SDK, and OpenGL's functions.
simulator_symbols='^(XPLM|XPWidget|XPUI|gl[A-Z])'

# objdump -T: address, flags (w: weak), section, then after a tab the size,
# the version (in parentheses when only needed) and the name.
symbols="$(objdump -T "$file" | awk -F'\t' '/^[0-9a-f]+ / {
  h = split($1, head, " "); weak = (substr($1, 19, 1) == "w") ? "weak" : "strong"
  n = split($2, tail, " "); version = (n >= 3) ? tail[2] : "Base"; gsub(/[()]/, "", version)
  print head[h], weak, version, tail[n] }')"

exports="$(echo "$symbols" | awk '$1 != "*UND*" && $4 != "" {print $4}' | sort | tr '\n' ' ')"
[ "$exports" = "$entry_points " ] || fault "exports '${exports% }' instead of '$entry_points'"

needed="$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for library in $needed; do
  case " $allowed_libraries " in
    *" $library "*) ;;
    *) fault "needs the library $library" ;;
  esac
done

newest=""
while read -r version names; do
  case "$version" in
    GLIBC_[0-9]*)
      number="${version#GLIBC_}"
      if [ "$(printf '%s\n%s\n' "$oldest" "$number" | sort -V | tail -1)" != "$oldest" ]; then
        fault "needs $version, newer than glibc $oldest:$(echo "$names" | first_names)"
      fi
      [ -n "$newest" ] && [ "$(printf '%s\n%s\n' "$newest" "$number" | sort -V | tail -1)" = "$newest" ] || newest="$number"
      ;;
    *) fault "needs the symbol version $version:$(echo "$names" | first_names)" ;;
  esac
done < <(echo "$symbols" | awk '$1 == "*UND*" && $3 != "Base" {n[$3] = n[$3] " " $4} END {for (v in n) print v n[v]}')

unknown="$(echo "$symbols" | awk -v sdk="$simulator_symbols" \
  '$1 == "*UND*" && $3 == "Base" && $2 == "strong" && $4 !~ sdk {print $4}' | tr '\n' ' ')"
[ -z "$unknown" ] || fault "needs symbols that neither the C library nor the simulator has:$(echo "$unknown" | first_names)"

readelf -S -W "$file" | grep -q ' \.symtab ' && fault "carries its symbol table (not stripped)"

if [ "$faults" -gt 0 ]; then exit 1; fi
echo "$(basename "$file"): exports $entry_points; needs $(echo $needed); newest symbol version GLIBC_$newest (at most $oldest)"
