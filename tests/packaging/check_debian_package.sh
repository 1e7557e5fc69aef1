#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a shop's
# technician would: what it installs and where, what it depends on, stripped
# programs with their symbols in velkora-dbgsym, maintainer scripts that
# work on a minimal Debian, and lintian without errors.
# With VELKORA_PACKAGE_INSTALL=1 (as root, on a machine that may be changed,
# such as a CI container) it also installs the package, checks the shared
# data folders, removes and purges it.
# Exit status 77: the machine cannot build a package (skipped).
set -euo pipefail
BUILD="$1"
VERSION="$2"
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing; the package cannot be built here"
    exit 77
  fi
done
OUT="$(mktemp -d /tmp/velkora-deb.XXXXXX)"
trap 'rm -rf "$OUT"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1) ||
  { cat "$OUT/cpack.log"; fail "cpack failed"; }
deb="$(ls "$OUT"/velkora_"$VERSION"_*.deb)"
dbg="$(ls "$OUT"/velkora-dbgsym_"$VERSION"_*.*deb 2>/dev/null || true)"
[ -f "$deb" ] || fail "no package velkora_$VERSION"
[ -n "$dbg" ] || fail "no debug symbols package velkora-dbgsym"

# Dependencies: computed from the programs (libsqlite3 and every Qt library
# they link), plus what the scripts and plug-ins need.
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libsqlite3-0 libqt6core6 libqt6widgets6 libqt6network6 libsodium23 libcups2 \
  libdeflate0 zlib1g adduser qt6-qpa-plugins libqt6sql6-sqlite fonts-dejavu-core; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "no long description"

# Contents.
dpkg-deb -c "$deb" >"$OUT/contents"
for path in ./usr/lib/velkora/Velkora ./usr/lib/velkora/Back-Up ./usr/lib/velkora/Atualizar \
  ./usr/lib/velkora/velkora-bck ./usr/lib/velkora/LOGO.PNG ./usr/lib/velkora/backup-noturno \
  ./usr/share/applications/velkora.desktop ./usr/share/applications/velkora-backup.desktop \
  ./usr/share/icons/hicolor/256x256/apps/velkora.png ./usr/share/doc/velkora/copyright \
  ./usr/share/doc/velkora/changelog.gz ./usr/share/man/man1/velkora.1.gz \
  ./usr/share/man/man1/velkora-bck.1.gz \
  ./lib/systemd/system/velkora-backup.service ./lib/systemd/system/velkora-backup.timer \
  ./etc/velkora/aliases.ini ./etc/velkora/backup.conf ./etc/cron.d/velkora-backup; do
  grep -q " $path\( \|$\)" "$OUT/contents" || fail "the package lacks $path"
done
grep -q ' ./usr/bin/velkora -> ../lib/velkora/Velkora$' "$OUT/contents" || fail "no velkora on the PATH"
grep -q ' ./usr/bin/velkora-bck -> ../lib/velkora/velkora-bck$' "$OUT/contents" ||
  fail "no velkora-bck on the PATH"
grep -q ' ./usr/lib/velkora/DADOS -> /var/lib/velkora/DADOS$' "$OUT/contents" ||
  fail "DADOS is not the shared data folder"
if grep -q ' ./opt' "$OUT/contents"; then fail "files in /opt"; fi
if grep -qi ' ./usr/lib/velkora/[^ ]*\.desktop' "$OUT/contents"; then
  fail "a per-user desktop entry in the package"
fi

dpkg-deb -x "$deb" "$OUT/root"
dpkg-deb -e "$deb" "$OUT/control"
# The menu icon is the square one, named in both entries.
icon="$OUT/root/usr/share/icons/hicolor/256x256/apps/velkora.png"
size="$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')"
[ "$size" = " 0 0 1 0 0 0 1 0" ] || fail "the icon is not 256x256: $size"
for entry in velkora velkora-backup; do
  grep -qx 'Icon=velkora' "$OUT/root/usr/share/applications/$entry.desktop" ||
    fail "$entry.desktop does not name the icon"
done
# Stripped programs; the symbols are in the debug package.
for program in Velkora Back-Up Atualizar velkora-bck; do
  if readelf -S "$OUT/root/usr/lib/velkora/$program" | grep -q '\.debug_info'; then
    fail "$program is not stripped"
  fi
done
dpkg-deb -c "$dbg" >"$OUT/debug-contents"
grep -q '/usr/lib/debug/.build-id/.*\.debug$' "$OUT/debug-contents" ||
  fail "the debug package holds no symbols"
# Maintainer scripts: nothing written by hand into folders a minimal Debian
# lacks; configuration files are conffiles.
if grep -q 'ln -s' "$OUT/control/postinst"; then fail "postinst makes links"; fi
grep -qx '/etc/velkora/aliases.ini' "$OUT/control/conffiles" || fail "aliases.ini is no conffile"
sh -n "$OUT/control/postinst" && sh -n "$OUT/control/prerm" && sh -n "$OUT/control/postrm"

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$OUT/lintian" ||
    fail "lintian reports errors"
else
  echo "SKIP lintian: not installed (apt-get install lintian)"
fi

if [ "${VELKORA_PACKAGE_INSTALL:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$deb" >/dev/null
  for dir in /var/lib/velkora/DADOS /var/lib/velkora/PRIV /var/backups/velkora; do
    [ "$(stat -c '%a %G' "$dir")" = "2770 velkora" ] || fail "$dir: $(stat -c '%a %G' "$dir")"
  done
  [ "$(velkora --version)" = "Velkora $VERSION" ] || fail "velkora --version"
  touch /var/lib/velkora/DADOS/marca
  apt-get purge -y -qq velkora >"$OUT/purge.err" 2>&1
  [ -f /var/lib/velkora/DADOS/marca ] || fail "purge removed the data"
  grep -q 'foram mantidos' "$OUT/purge.err" || fail "purge does not say what it keeps"
  [ ! -e /etc/velkora/aliases.ini ] || fail "purge kept /etc/velkora"
  rm -f /var/lib/velkora/DADOS/marca
  echo "installed, checked and purged"
else
  echo "SKIP install: set VELKORA_PACKAGE_INSTALL=1 (as root, on a machine that may be changed)"
fi
echo "package: ok"
