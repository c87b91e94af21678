#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own that speaks TLS on the loopback address, with
# a certificate for "localhost" signed by an authority made here (openssl), and removes it all after.
#   tls_server.sh COMMAND...   COMMAND runs with TWK_TLS_SERVER ("port=N dbname=postgres user=twk";
#                              the host is the test's to give) and TWK_TLS_CA (the authority's file)
# PostgreSQL refuses to run as root: under root the server runs as the unprivileged user "nobody".
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ ! -x "$bin/initdb" ] || ! command -v openssl >/dev/null; then
  echo "tls_server: PostgreSQL server binaries or openssl not found; the test runs without its server" >&2
  exec "$@"
fi
run=()
[ "$(id -u)" -eq 0 ] && run=(runuser -u nobody --)
dir=$(mktemp -d "${TMPDIR:-/tmp}/twk-tls.XXXXXX")
chmod 755 "$dir"
stop() {
  [ -d "$dir/data" ] && "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

# The authority and the server's certificate, for the name "localhost" only.
(
  cd "$dir"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.crt -days 2 \
    -subj "/CN=twk test authority" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr \
    -subj "/CN=localhost" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 \
    -extfile server.ext 2>/dev/null
  chmod 600 server.key ca.key
)
[ ${#run[@]} -gt 0 ] && chown -R nobody "$dir"
chmod 644 "$dir/ca.crt"

"${run[@]}" "$bin/initdb" -D "$dir/data" -E UTF8 --locale=C -A trust -U twk >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
# Plain and encrypted connections are both let in: the client decides, as the program's setting does.
printf 'host all all 127.0.0.1/32 trust\n' >"$dir/data/pg_hba.conf"
started=
for try in 1 2 3 4 5; do
  port=$((20000 + (RANDOM % 20000)))
  if "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o \
    "-k $dir -c listen_addresses=127.0.0.1 -p $port -c ssl=on -c ssl_cert_file=$dir/server.crt \
     -c ssl_key_file=$dir/server.key -c fsync=off" start >/dev/null 2>&1; then
    started=1
    break
  fi
done
[ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }
TWK_TLS_SERVER="port=$port dbname=postgres user=twk" TWK_TLS_CA="$dir/ca.crt" "$@"
