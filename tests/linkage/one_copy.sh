#!/bin/sh
# Checks that the code of each library lives in one module of the build: no
# function or variable is defined by two shared objects, and no program
# defines one that a shared object defines as well. A static library linked
# into two of them would give each its own copy of the library's globals and
# vtables.
# Arguments: the shared objects, then "--", then the programs.
set -u
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
: > "$tmp/so"; : > "$tmp/exe"
kind=so
for f in "$@"; do
  if [ "$f" = "--" ]; then kind=exe; continue; fi
  if [ $kind = so ]; then
    nm -D --defined-only "$f" || exit 1
  else
    nm --defined-only "$f" || exit 1
  fi | awk -v m="${f##*/}" '$2 ~ /^[A-Zu]$/ {print $3, $2, m}' >> "$tmp/$kind"
done
# What the linker and the C runtime define in every module.
own='^(_init|_fini|_edata|_end|__bss_start|__data_start|data_start|_IO_stdin_used|_start|main|__dso_handle)$'
# Functions and variables (weak symbols are left out: inline functions,
# template instances and vtables are rightly in every module that uses them).
status=0
awk -v own="$own" '$2 ~ /^[TDBR]$/ && $1 !~ own' "$tmp/so" | sort |
  awk '{n[$1]++; m[$1] = m[$1] " " $3} END {for (s in n) if (n[s] > 1) print s ":" m[s]}' > "$tmp/twice"
awk -v own="$own" 'NR == FNR {if ($2 ~ /^[TDBR]$/) so[$1] = so[$1] " " $3; next}
  $2 ~ /^[TDBR]$/ && $1 !~ own && ($1 in so) {print $1 ": " $3 " and" so[$1]}' "$tmp/so" "$tmp/exe" >> "$tmp/twice"
if [ -s "$tmp/twice" ]; then
  echo "defined in more than one module:"
  c++filt < "$tmp/twice" | sort
  status=1
fi
# The general helpers by name, OutputFile's vtable included.
for symbol in _ZTV10OutputFile _ZN13FileNameCodec7installEv _ZN6Helper19substituteVariablesERK7QStringth; do
  count=$(cat "$tmp/so" "$tmp/exe" | awk -v s="$symbol" '$1 == s' | wc -l)
  if [ "$count" -ne 1 ]; then
    echo "$(echo "$symbol" | c++filt) is defined in $count modules, not in one"
    status=1
  fi
done
exit $status
