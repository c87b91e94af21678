#!/usr/bin/env bash
# A private CUPS print service for the printing tests, with one PDF printer (Debian's cups-pdf).
#   scripts/cups_server.sh start DIR   starts it in DIR (made anew) and writes DIR/env with
#                                      CUPS_SERVER (its socket), TWK_CUPS_PRINTER (the printer's
#                                      name), TWK_CUPS_OUT (where the printer writes its PDF files,
#                                      one per job: "TITLE-job_N.pdf") and TWK_CUPS_PORT (its own TCP
#                                      port on 127.0.0.1)
#   scripts/cups_server.sh stop DIR    stops it and removes DIR
# The daemon has its own configuration, port, socket, spool and log folders in DIR and never
# touches the machine's own print service. cups-pdf runs only as root (its backend is private to
# root) and reads its settings from /etc/cups/cups-pdf-NAME.conf for a printer whose device is
# "cups-pdf:/NAME"; that one file is written at start and removed at stop. Without root the
# service cannot print: DIR/env then holds TWK_CUPS_SKIP with the reason.
set -euo pipefail

printer=TwkPDF

instance_of() {  # the cups-pdf instance name of DIR: short, and its own for each folder
  printf 'twk%s' "$(printf '%s' "$1" | md5sum | cut -c1-10)"
}

free_port() {
  local p
  for p in $(shuf -i 20000-60000 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

stop() {
  local dir=$1
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid=$(cat "$dir/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  if [ "$(id -u)" -eq 0 ]; then rm -f "/etc/cups/cups-pdf-$(instance_of "$dir").conf"; fi
  rm -rf "$dir"
}

case "${1:-}" in
  start)
    dir=${2:?cups_server.sh start DIR}
    [ -d "$dir" ] && stop "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -ne 0 ]; then
      echo "TWK_CUPS_SKIP='the PDF printer (cups-pdf) prints only for a print service run as root'" >"$dir/env"
      exit 0
    fi
    for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/lib/cups/backend/cups-pdf; do
      [ -x "$tool" ] || { echo "cups_server: $tool is missing (scripts/bootstrap.sh installs cups and printer-driver-cups-pdf)" >&2; exit 1; }
    done
    # The filters run as the user lp: every folder on their way must let them through.
    chmod 755 "$dir"
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/pdf-spool"
    chmod 1777 "$dir/out"
    port=$(free_port) || { echo "cups_server: no free port" >&2; exit 1; }
    cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
Sandboxing Relaxed
EOF
    cat >"$dir/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
Listen $dir/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
JobRetryLimit 0
MaxJobs 100
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    instance=$(instance_of "$dir")
    cat >"/etc/cups/cups-pdf-$instance.conf" <<EOF
Out $dir/out
AnonDirName $dir/out
Spool $dir/pdf-spool
Log $dir/log
UserUMask 0022
Grp lp
TitlePref 1
Label 2
EOF
    # In the foreground of a process of its own, its output away from the caller's: ctest waits
    # for nothing.
    setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    # its socket, however busy the machine: while the daemon lives, for up to five minutes
    pid=$(cat "$dir/cupsd.pid")
    for _ in $(seq 3000); do { [ -S "$dir/cups.sock" ] || ! kill -0 "$pid" 2>/dev/null; } && break; sleep 0.1; done
    [ -S "$dir/cups.sock" ] || { echo "cups_server: cupsd did not start" >&2; cat "$dir/log/error_log" >&2 2>/dev/null; stop "$dir"; exit 1; }
    # PDF jobs reach the PostScript printer through poppler's cairo renderer, which keeps the text of
    # the pages readable in the PDF the printer writes (the plain converter loses the characters of
    # the subset fonts the program embeds).
    CUPS_SERVER="$dir/cups.sock" /usr/sbin/lpadmin -p "$printer" -E -v "cups-pdf:/$instance" \
      -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd -o printer-error-policy=abort-job \
      -o pdftops-renderer-default=pdftocairo >"$dir/log/lpadmin.out" 2>&1 &&
      CUPS_SERVER="$dir/cups.sock" /usr/sbin/lpadmin -d "$printer" >>"$dir/log/lpadmin.out" 2>&1 ||
      { cat "$dir/log/lpadmin.out" >&2; stop "$dir"; exit 1; }
    {
      echo "CUPS_SERVER='$dir/cups.sock'"
      echo "TWK_CUPS_PRINTER='$printer'"
      echo "TWK_CUPS_OUT='$dir/out'"
      echo "TWK_CUPS_PORT='$port'"
    } >"$dir/env"
    ;;
  stop)
    stop "${2:?cups_server.sh stop DIR}"
    ;;
  *) echo "usage: cups_server.sh start DIR | stop DIR" >&2; exit 2 ;;
esac
