#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh PROGRAM ARGS...
#
# A run that Wine itself ends (its loader or its link to the server failing,
# seen now and then on slow machines) says so on stderr in Wine's own words
# and exits with 1. A run whose threads lose the server as the program ends
# adds "wine client error:" lines to what the program wrote, whatever its
# status. Such a run is repeated, at most twice, and noted in
# $KIRSAL_WINE_RETRIES. What the program itself writes or returns is passed on
# unchanged. Needs WINE_BIN.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
n=0
while :; do
  "$WINE_BIN" "$@" >"$out" 2>"$err"
  s=$?
  if [ "$n" -lt 2 ] && { { [ "$s" -eq 1 ] && grep -aq '^wine[: ]' "$err"; } ||
    grep -aq '^wine client error:' "$err"; }; then
    n=$((n + 1))
    if [ -n "${KIRSAL_WINE_RETRIES:-}" ]; then
      { echo "retry $n: $*"; head -c 500 "$err"; echo; } >>"$KIRSAL_WINE_RETRIES"
    fi
    continue
  fi
  cat "$out"
  cat "$err" >&2
  exit "$s"
done
