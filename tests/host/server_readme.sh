#!/usr/bin/env bash
# The README's steps for a company on a server, taken as its administrator and a clerk would, on a
# private cluster of its own (scripts/pg_cluster.sh: a Unix socket, logins without passwords):
# the owner role and database made, a company file copied by the owner, a clerk added to the
# clerks' group and working with a login of their own, and a login outside the group refused.
#   server_readme.sh TWK
set -euo pipefail
twk=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/createuser" ] || { echo "server_readme: PostgreSQL binaries not found" >&2; exit 1; }
dir=$(mktemp -d)
export XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen
eval "$(bash "$root/scripts/pg_cluster.sh" start)"
trap 'bash "$root/scripts/pg_cluster.sh" stop "$TWK_PG_DIR"; rm -rf "$dir"' EXIT
unset TWK_TEST_SERVER   # the company file is a file; only the copy goes to the cluster
host=$TWK_PG_DIR

# 1. the owner role and the company's database, as the server's administrator
"$bin/createuser" -h "$host" -U twk --createrole acme_owner
"$bin/createdb" -h "$host" -U twk --owner=acme_owner acme

# a company file to copy
printf 'readme-password\n' >"$dir/password"
"$twk" --data "$dir/company" --password-file "$dir/password" --screenshot "$dir/first.png"

# 3. the owner copies it onto the server, which makes the clerks' group
"$twk" --data "$dir/company" --copy-to-server "host=$host dbname=acme user=acme_owner" >"$dir/copy.out"
grep -q "member of role acme_clerks" "$dir/copy.out" || { cat "$dir/copy.out" >&2; exit 1; }

# 4. a clerk added: a login, put in the group by the owner
"$bin/createuser" -h "$host" -U acme_owner clerk1
"$bin/psql" -X -q -h "$host" -U acme_owner -d acme -c 'GRANT acme_clerks TO clerk1'

# 5. the clerk's workstation starts with the clerk's own login
"$twk" --data "$dir/clerk1" --server "host=$host dbname=acme user=clerk1" --user ADM --password-file "$dir/password" \
  --screenshot "$dir/clerk1.png"
[ -s "$dir/clerk1.png" ]
# the owner's program starts too, and checks the roles again
"$twk" --data "$dir/owner" --server "host=$host dbname=acme user=acme_owner" --user ADM --password-file "$dir/password" \
  --screenshot "$dir/owner.png"
[ -s "$dir/owner.png" ]

# a login outside the group reaches nothing, and once taken out of it, the clerk neither
"$bin/createuser" -h "$host" -U acme_owner outsider
"$bin/psql" -X -q -h "$host" -U acme_owner -d acme -c 'REVOKE acme_clerks FROM clerk1'
for login in outsider clerk1; do
  if "$twk" --data "$dir/$login-again" --server "host=$host dbname=acme user=$login" --user ADM \
    --password-file "$dir/password" --screenshot "$dir/$login-again.png" 2>"$dir/$login.err"; then
    echo "login $login outside the clerks' group opened the company" >&2
    exit 1
  fi
  [ ! -e "$dir/$login-again.png" ]
done
echo "server_readme: the README's server steps work"
