#!/usr/bin/env bash
# Runs kirsal-cli on one fixture installation as a user would and compares
# the result file's bytes, the error output and the exit status with the
# expected ones.
#   run_case.sh CLI CASE_DIR WORK_DIR [DATA_NAME]
# CASE_DIR holds kirsal.ini (data folder DATA_NAME, default "dane"),
# DATA_NAME/, optionally args (one argument per line), expected.txt (absent: no
# result file expected), expected_stderr.txt (absent: the error output is not
# checked), exit_code, and optionally setup.sh (run in the copy before
# kirsal-cli, for what git cannot hold, such as symbolic links or empty folders).
#
# KIRSAL_CASE_FORM=windows runs the case as on Windows (CLI is then a wrapper
# that runs kirsal-cli.exe under Wine): the configuration and the arguments
# name the copied data folder by its Windows path, and the expected paths of
# the result file and the error output take the same form.
set -u
cli=$1 case_dir=$2 work=$3 data_name=${4:-dane}
form=${KIRSAL_CASE_FORM:-linux}
rm -rf "$work"
mkdir -p "$work"
cp -a "$case_dir/." "$work/"
cd "$work" || exit 1
[ -f setup.sh ] && bash setup.sh

# --- The Windows form ---------------------------------------------------------
# Wine's drive Z: is the Unix root: /tmp/a/b -> Z:\tmp\a\b.
windows_data=Z:${work//\//\\}\\$data_name

# A path below the data folder, as the program spells it on Windows. The search
# starts in the folder the program spells "dynamic", which Linux reports as it
# is spelled on disk; Windows needs no lookup and keeps the program's spelling.
windows_paths='
  BEGIN { $n = $ENV{KIRSAL_NAME}; $d = $ENV{KIRSAL_DATA} }
  sub win { my $p = shift; $p =~ s!^dynamic(?=/|$)!dynamic!i; $p =~ tr!/!\\!; $p eq "" ? $d : "$d\\$p" }
'
# The result file: only the vehicle path after "Plik: " is a path; model
# names stay as written.
windows_result() { # EXPECTED
  KIRSAL_NAME=$data_name KIRSAL_DATA=$windows_data perl -pe "$windows_paths"'
    s{^Plik: \Q$n\E/(.*?\.mmd)(?= |\r?$)}{"Plik: " . win($1)}ie;
  ' "$1"
}
# The error output: a message ends with the path it names.
windows_stderr() { # EXPECTED
  KIRSAL_NAME=$data_name KIRSAL_DATA=$windows_data perl -pe "$windows_paths"'
    s{(: )\Q$n\E(?:/(.*))?$}{$1 . win($2 // "")}e;
  ' "$1"
}
windows_ini() { # INI
  KIRSAL_NAME=$data_name KIRSAL_DATA=$windows_data perl -i -pe '
    BEGIN { $n = $ENV{KIRSAL_NAME}; $d = $ENV{KIRSAL_DATA} }
    s{^([ \t;]*)\Q$n\E[/\\]?(?=[ \t;]*(\r?\n|\r|$))}{$1$d};
  ' "$1"
}
# An argument that names something in the data folder.
windows_arg() { # ARG
  KIRSAL_NAME=$data_name KIRSAL_DATA=$windows_data perl -e "$windows_paths"'
    my $a = $ARGV[0];
    print $a eq $n ? $d : $a =~ m{^\Q$n\E/(.*)$}s ? win($1) : $a;
  ' -- "$1"
}

expected=expected.txt expected_stderr=expected_stderr.txt
if [ "$form" = windows ]; then
  [ -f kirsal.ini ] && windows_ini kirsal.ini
  [ -f expected.txt ] && windows_result expected.txt > expected.windows.txt && expected=expected.windows.txt
  [ -f expected_stderr.txt ] && windows_stderr expected_stderr.txt > expected_stderr.windows.txt &&
    expected_stderr=expected_stderr.windows.txt
fi

args=()
if [ -f args ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [ -z "$line" ] && continue
    [ "$form" = windows ] && line=$(windows_arg "$line")
    args+=("$line")
  done < args
fi
export LC_ALL=pl_PL.UTF-8
"$cli" --config kirsal.ini --result wynik.txt --quiet "${args[@]}" < /dev/null > stdout.txt 2> stderr.txt
status=$?
fail=0
expected_status=0
[ -f exit_code ] && expected_status=$(tr -d ' \r\n' < exit_code)
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
if [ -f "$expected" ]; then
  if [ ! -f wynik.txt ]; then
    echo "no wynik.txt, expected:"; iconv -f cp1250 -t utf-8 "$expected"; fail=1
  elif ! cmp -s wynik.txt "$expected"; then
    echo "wynik.txt differs (cp1250 decoded; < expected, > actual):"
    diff <(iconv -f cp1250 -t utf-8 "$expected" | cat -A) <(iconv -f cp1250 -t utf-8 wynik.txt | cat -A)
    fail=1
  fi
elif [ -f wynik.txt ]; then
  echo "wynik.txt exists, none expected:"; iconv -f cp1250 -t utf-8 wynik.txt; fail=1
fi
if [ -f "$expected_stderr" ] && ! diff "$expected_stderr" stderr.txt; then
  echo "stderr differs"; fail=1
elif [ "$fail" != 0 ] && [ -s stderr.txt ]; then
  echo "stderr:"; head -c 2000 stderr.txt
fi
[ $fail = 0 ] && echo "ok"
exit $fail
