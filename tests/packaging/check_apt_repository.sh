#!/usr/bin/env bash
# The signed apt repository end to end, against a web server on loopback:
# apt reads it only through the key of the keyring package, sees the newer
# build and plans the upgrade of the installed one; a repository signed by
# another key is refused. apt runs on a private state (its own lists, cache
# and status), so nothing of this machine changes.
# Exit status 77: the machine lacks apt, gpg or python3 (skipped).
set -euo pipefail
ROOT="$1"
for tool in apt-get gpg dpkg-deb dpkg-scanpackages python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
T="$(mktemp -d /tmp/velkora-apt.XXXXXX)"
cleanup() {
  [ -f "$T/server.pid" ] && kill "$(cat "$T/server.pid")" 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Two builds of a small stand-in package.
make_deb() {
  local dir="$T/build-$1"
  mkdir -p "$dir/DEBIAN" "$dir/usr/share/doc/velkora-teste"
  printf 'Package: velkora-teste\nVersion: %s\nArchitecture: all\nMaintainer: Velkora <suporte@velkora.com.br>\nDescription: teste do repositorio\n pacote de teste.\n' "$1" >"$dir/DEBIAN/control"
  echo "$1" >"$dir/usr/share/doc/velkora-teste/versao"
  dpkg-deb --root-owner-group --build "$dir" "$T/velkora-teste_$1_all.deb" >/dev/null
}
make_deb 1.0.0.1
make_deb 1.0.0.2

# The server, on a free port of 127.0.0.1.
python3 - "$T/repo" "$T/port" >"$T/server.log" 2>&1 <<'PY' &
import functools, http.server, sys, os
os.makedirs(sys.argv[1], exist_ok=True)
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2] + ".tmp", "w").write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
PY
echo $! >"$T/server.pid"
for _ in $(seq 100); do [ -f "$T/port" ] && break; sleep 0.1; done
[ -f "$T/port" ] || fail "the web server did not start"
URL="http://127.0.0.1:$(cat "$T/port")"

"$ROOT/scripts/apt-repository.sh" "$T/repo" "$URL" "$T/chave" "$T/velkora-teste_1.0.0.2_all.deb" >/dev/null
keyring="$(ls "$T"/repo/velkora-archive-keyring_*_all.deb)"
dpkg-deb -x "$keyring" "$T/kr"
grep -qx "Signed-By: /usr/share/keyrings/velkora-archive-keyring.gpg" \
  "$T/kr/etc/apt/sources.list.d/velkora.sources" || fail "the source names no key"

# apt on a private state; the source as the keyring package installs it,
# its key where this test unpacked it. One build installed: 1.0.0.1.
setup_apt() {
  rm -rf "$T/apt" && mkdir -p "$T/apt/sources" "$T/apt/lists/partial" "$T/apt/cache/archives/partial"
  sed "s|/usr/share/keyrings/|$1/|" "$T/kr/etc/apt/sources.list.d/velkora.sources" \
    >"$T/apt/sources/velkora.sources"
  printf 'Package: velkora-teste\nStatus: install ok installed\nPriority: optional\nSection: misc\nMaintainer: Velkora <suporte@velkora.com.br>\nArchitecture: all\nVersion: 1.0.0.1\nDescription: teste do repositorio\n pacote de teste.\n' >"$T/apt/status"
}
apt_private() {
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$T/apt/sources" \
    -o Dir::State::Lists="$T/apt/lists" -o Dir::Cache="$T/apt/cache" \
    -o Dir::State::status="$T/apt/status" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User=root "$@"
}
setup_apt "$T/kr/usr/share/keyrings"
apt_private update >"$T/update.log" 2>&1 || { cat "$T/update.log"; fail "apt update failed"; }
apt_private -s upgrade >"$T/upgrade.log" 2>&1 || { cat "$T/upgrade.log"; fail "apt upgrade failed"; }
grep -q '^Inst velkora-teste \[1.0.0.1\] (1.0.0.2 ' "$T/upgrade.log" ||
  { cat "$T/upgrade.log"; fail "apt does not upgrade to the new build"; }

# Another key: apt refuses the repository.
mkdir -m 700 "$T/outra"
GNUPGHOME="$T/outra" gpg --batch --quiet --passphrase '' \
  --quick-generate-key "Outra <outra@example.com>" ed25519 sign never 2>/dev/null
mkdir -p "$T/outra-chave"
GNUPGHOME="$T/outra" gpg --batch --export >"$T/outra-chave/velkora-archive-keyring.gpg"
setup_apt "$T/outra-chave"
if apt_private update >"$T/refused.log" 2>&1 && ! grep -q 'NO_PUBKEY\|not signed\|invalid' "$T/refused.log"; then
  cat "$T/refused.log"; fail "a repository signed by another key was accepted"
fi
apt_private -s upgrade >"$T/upgrade2.log" 2>&1 || true
if grep -q '^Inst velkora-teste' "$T/upgrade2.log"; then fail "an unverified build would be installed"; fi
echo "apt repository: ok"
