#!/usr/bin/env bash
# Runs kirsal-cli on one fixture installation as a user would and compares
# the result file's bytes and the exit status with the expected ones.
#   run_case.sh CLI CASE_DIR WORK_DIR
# CASE_DIR holds kirsal.ini (data folder "dane"), dane/, optionally args (one
# argument per line), expected.txt (absent: no result file expected),
# exit_code, and optionally setup.sh (run in the copy before kirsal-cli, for
# what git cannot hold, such as symbolic links or empty folders).
set -u
cli=$1 case_dir=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cp -a "$case_dir/." "$work/"
cd "$work" || exit 1
[ -f setup.sh ] && bash setup.sh
args=()
if [ -f args ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && args+=("$line")
  done < args
fi
export LC_ALL=pl_PL.UTF-8
"$cli" --config kirsal.ini --result wynik.txt --quiet "${args[@]}" 2> stderr.txt
status=$?
fail=0
expected_status=$(cat exit_code 2>/dev/null || echo 0)
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
if [ -f expected.txt ]; then
  if [ ! -f wynik.txt ]; then
    echo "no wynik.txt, expected:"; iconv -f cp1250 -t utf-8 expected.txt; fail=1
  elif ! cmp -s wynik.txt expected.txt; then
    echo "wynik.txt differs (cp1250 decoded; < expected, > actual):"
    diff <(iconv -f cp1250 -t utf-8 expected.txt | cat -A) <(iconv -f cp1250 -t utf-8 wynik.txt | cat -A)
    fail=1
  fi
elif [ -f wynik.txt ]; then
  echo "wynik.txt exists, none expected:"; iconv -f cp1250 -t utf-8 wynik.txt; fail=1
fi
if [ -f expected_stderr.txt ] && ! diff expected_stderr.txt stderr.txt; then
  echo "stderr differs"; fail=1
fi
[ $fail = 0 ] && echo "ok"
exit $fail
