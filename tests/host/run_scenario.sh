#!/usr/bin/env bash
# Runs twk end to end on a new demo company in a temporary folder.
#   run_scenario.sh TWK SCENARIO [FILE TEXT]
#        replays the scenario file (${OUT} in it stands for a scratch folder); fails when twk reports a
#        failure, or when given, when the PDF (or text file) it wrote into the scratch folder lacks the text
#   run_scenario.sh TWK --wrong-password   a second start with another password must be refused
#   run_scenario.sh TWK --interrupted-first-start SCENARIO
#        a first --demo start ended while it asks for the administrator leaves no company; the next
#        start makes the whole demo company and the scenario runs on it
#   run_scenario.sh TWK --system-password-from-the-log   the company's log named as the system
#                                          password file is refused
#   run_scenario.sh TWK --damaged          an emptied database is refused with its backups listed, and
#                                          opens again once --restore puts a backup in place
set -euo pipefail
twk=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen
printf 'scenario-password\n' > "$dir/password"
if [ "$2" = "--wrong-password" ]; then
  "$twk" --data "$dir/company" --password-file "$dir/password" --screenshot "$dir/main.png"
  [ -s "$dir/main.png" ]
  printf 'another-password\n' > "$dir/password"
  if "$twk" --data "$dir/company" --user ADM --password-file "$dir/password" --screenshot "$dir/again.png"; then
    echo "a wrong password was accepted" >&2
    exit 1
  fi
  [ ! -e "$dir/again.png" ]
  exit 0
fi
if [ "$2" = "--system-password-from-the-log" ]; then
  # the company's log named as the system password file: refused, whatever its first line holds
  "$twk" --data "$dir/company" --password-file "$dir/password" --screenshot "$dir/main.png"
  [ -s "$dir/main.png" ]
  if "$twk" --data "$dir/company" --user ADM --password-file "$dir/password" \
       --system-password-file "$dir/company/company.db-wal" --screenshot "$dir/again.png" 2> "$dir/err"; then
    echo "the company's log was read as the system password" >&2
    exit 1
  fi
  grep -q "is one of the company's own files" "$dir/err" || { cat "$dir/err" >&2; exit 1; }
  [ ! -e "$dir/again.png" ]
  exit 0
fi
if [ "$2" = "--damaged" ]; then
  "$twk" --data "$dir/company" --password-file "$dir/password" --screenshot "$dir/main.png"
  mkdir -m 700 "$dir/company/backups"
  backup="$dir/company/backups/company-20261201-080000.db"
  cp "$dir/company/company.db" "$backup"
  if "$twk" --data "$dir/company" --user ADM --password-file "$dir/password" --restore "$backup" 2> "$dir/err"; then
    echo "a backup was put over a sound company" >&2
    exit 1
  fi
  grep -q "no backup was restored" "$dir/err"
  : > "$dir/company/company.db"
  if "$twk" --data "$dir/company" --user ADM --password-file "$dir/password" --screenshot "$dir/again.png" \
       2> "$dir/err"; then
    echo "an empty company database was opened" >&2
    exit 1
  fi
  grep -q "is empty, so it is not opened" "$dir/err" && grep -qF "$backup" "$dir/err" || { cat "$dir/err" >&2; exit 1; }
  [ ! -s "$dir/company/company.db" ] && [ ! -e "$dir/again.png" ]
  "$twk" --data "$dir/company" --user ADM --password-file "$dir/password" --restore "$backup" \
    --screenshot "$dir/restored.png"
  [ -s "$dir/restored.png" ]
  ls "$dir/company" | grep -q '^company.db.damaged-'
  exit 0
fi
if [ "$2" = "--interrupted-first-start" ]; then
  "$twk" --data "$dir/company" --demo &
  first=$!
  sleep 1
  kill "$first"
  wait "$first" || true
  if [ -e "$dir/company" ]; then
    echo "an interrupted first start left a company folder behind" >&2
    exit 1
  fi
  shift
fi
sed "s|\${OUT}|$dir|g" "$2" > "$dir/scenario"
"$twk" --data "$dir/company" --demo --password-file "$dir/password" \
  --script "$dir/scenario"
if [ $# -ge 4 ]; then
  # the text is written out first: grep -q stopping early would end pdftotext by SIGPIPE (pipefail)
  case "$3" in
    *.pdf) pdftotext -layout "$dir/$3" "$dir/$3.txt" ;;
    *) cp "$dir/$3" "$dir/$3.txt" ;;   # a text file is read as it is
  esac
  grep -qF "$4" "$dir/$3.txt" || { echo "$3 does not hold \"$4\"" >&2; exit 1; }
fi
