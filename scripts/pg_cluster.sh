#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests, in a scratch folder, reached only on a Unix socket.
#   eval "$(scripts/pg_cluster.sh start)"   starts one and prints TWK_TEST_SERVER=... and TWK_PG_DIR=...
#   scripts/pg_cluster.sh stop DIR          stops it and removes the folder
# Its roles are made as README's server section says, by the cluster's administrator (twk, the only
# superuser, which the tests use only where they play the server's administrator):
#   twk_owner            the companies' owner: owns database twk_tests; no superuser, no CREATEROLE
#   twk_tests_clerks     the clerks' group of that database (NOLOGIN)
#   twk_clerk1/2         two clerks' logins in the group
# TWK_TEST_SERVER is the owner's setting (each company a schema of twk_tests), TWK_TEST_CLERK and
# TWK_TEST_CLERK2 the clerks', TWK_TEST_SERVER_ADMIN the administrator's (database postgres).
# PostgreSQL refuses to run as root: under root the server runs as the unprivileged user "nobody".
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "pg_cluster: PostgreSQL server binaries not found" >&2; exit 1; }
run=()
[ "$(id -u)" -eq 0 ] && run=(runuser -u nobody --)

case "${1:-}" in
  start)
    dir=$(mktemp -d "${TMPDIR:-/tmp}/twk-pg.XXXXXX")
    chmod 700 "$dir"
    [ ${#run[@]} -gt 0 ] && chown nobody "$dir"
    "${run[@]}" "$bin/initdb" -D "$dir/data" -E UTF8 --locale=C -A trust -U twk >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    # A scratch cluster: no disk flushes, no TCP; enough connections for parallel test processes;
    # its start waited for up to five minutes, however busy the machine.
    "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 300 -o \
      "-k $dir -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    sql() { "${run[@]}" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -U twk -d "$1" -c "$2" >>"$dir/roles.log" 2>&1 ||
              { cat "$dir/roles.log" >&2; exit 1; }; }
    sql postgres "CREATE ROLE twk_owner LOGIN NOSUPERUSER NOCREATEROLE NOCREATEDB"
    sql postgres "CREATE DATABASE twk_tests OWNER twk_owner"
    sql postgres "CREATE ROLE twk_tests_clerks NOLOGIN"
    sql postgres "CREATE ROLE twk_clerk1 LOGIN IN ROLE twk_tests_clerks; CREATE ROLE twk_clerk2 LOGIN IN ROLE twk_tests_clerks"
    echo "export TWK_PG_DIR='$dir'"
    echo "export TWK_TEST_SERVER='host=$dir dbname=twk_tests user=twk_owner'"
    echo "export TWK_TEST_CLERK='host=$dir dbname=twk_tests user=twk_clerk1'"
    echo "export TWK_TEST_CLERK2='host=$dir dbname=twk_tests user=twk_clerk2'"
    echo "export TWK_TEST_SERVER_ADMIN='host=$dir dbname=postgres user=twk'"
    ;;
  stop)
    dir=${2:?pg_cluster.sh stop DIR}
    [ -d "$dir/data" ] && "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir"
    ;;
  *) echo "usage: pg_cluster.sh start | stop DIR" >&2; exit 2 ;;
esac
