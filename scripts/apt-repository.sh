#!/usr/bin/env bash
# Builds a signed apt repository that a shop (or the maker) hosts on any web
# server, so that "apt update && apt upgrade" (and unattended upgrades)
# carry new builds of Velkora:
#
#   scripts/apt-repository.sh REPO URL KEYDIR PACKAGE.deb...
#
#   REPO    the folder to publish (made or updated): pool/, dists/stable/
#   URL     the address the shops will use, e.g. https://apt.example.com.br/velkora
#   KEYDIR  the repository's signing key (a GnuPG home of its own; a key is
#           generated there the first time). Keep it off the web server.
#
# Besides the repository it writes REPO/velkora-archive-keyring_*.deb, which
# a shop installs once: it holds the public key
# (/usr/share/keyrings/velkora-archive-keyring.gpg) and the source
# /etc/apt/sources.list.d/velkora.sources (deb822, Signed-By that key).
set -euo pipefail
REPO="${1:?usage: $0 REPO URL KEYDIR PACKAGE.deb...}"
URL="${2:?usage: $0 REPO URL KEYDIR PACKAGE.deb...}"
KEYDIR="${3:?usage: $0 REPO URL KEYDIR PACKAGE.deb...}"
shift 3
SUITE=stable
COMPONENT=main
ARCH="$(dpkg --print-architecture)"

mkdir -p "$KEYDIR" && chmod 700 "$KEYDIR"
export GNUPGHOME="$KEYDIR"
if ! gpg --batch --list-secret-keys 2>/dev/null | grep -q sec; then
  gpg --batch --quiet --passphrase '' \
    --quick-generate-key "Velkora atualizações <suporte@velkora.com.br>" ed25519 sign never \
    2>/dev/null
fi
FPR="$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '/^fpr:/ {print $10; exit}')"

mkdir -p "$REPO/pool/$COMPONENT" "$REPO/dists/$SUITE/$COMPONENT/binary-$ARCH"
for deb in "$@"; do cp -f "$deb" "$REPO/pool/$COMPONENT/"; done

# The keyring package: the public key and the source that names it.
KR="$(mktemp -d)"
trap 'rm -rf "$KR"' EXIT
mkdir -p "$KR/DEBIAN" "$KR/usr/share/keyrings" "$KR/etc/apt/sources.list.d" \
  "$KR/usr/share/doc/velkora-archive-keyring"
gpg --batch --export "$FPR" >"$KR/usr/share/keyrings/velkora-archive-keyring.gpg"
cat >"$KR/etc/apt/sources.list.d/velkora.sources" <<SRC
Types: deb
URIs: $URL
Suites: $SUITE
Components: $COMPONENT
Signed-By: /usr/share/keyrings/velkora-archive-keyring.gpg
SRC
cp "$(dirname "$0")/../packaging/copyright" "$KR/usr/share/doc/velkora-archive-keyring/"
keyring_version="$(date -u +%Y.%m.%d)"
cat >"$KR/DEBIAN/control" <<CTL
Package: velkora-archive-keyring
Version: $keyring_version
Architecture: all
Maintainer: Velkora <suporte@velkora.com.br>
Section: misc
Priority: optional
Description: chave e origem do repositório apt do Velkora
 Instala a chave pública que assina o repositório do Velkora e a origem
 /etc/apt/sources.list.d/velkora.sources, para que o apt traga as novas
 versões do Velkora.
CTL
echo /etc/apt/sources.list.d/velkora.sources >"$KR/DEBIAN/conffiles"
chmod -R go-w "$KR"
dpkg-deb --root-owner-group --build "$KR" \
  "$REPO/velkora-archive-keyring_${keyring_version}_all.deb" >/dev/null
cp -f "$REPO/velkora-archive-keyring_${keyring_version}_all.deb" "$REPO/pool/$COMPONENT/"

# Indexes and the signed Release.
(cd "$REPO" && dpkg-scanpackages --multiversion "pool/$COMPONENT" /dev/null 2>/dev/null) \
  >"$REPO/dists/$SUITE/$COMPONENT/binary-$ARCH/Packages"
gzip -9 -n -k -f "$REPO/dists/$SUITE/$COMPONENT/binary-$ARCH/Packages"
cd "$REPO/dists/$SUITE"
{
  echo "Origin: Velkora"
  echo "Label: Velkora"
  echo "Suite: $SUITE"
  echo "Codename: $SUITE"
  echo "Date: $(LC_ALL=C date -u '+%a, %d %b %Y %H:%M:%S UTC')"
  echo "Architectures: $ARCH all"
  echo "Components: $COMPONENT"
  echo "SHA256:"
  for f in "$COMPONENT/binary-$ARCH/Packages" "$COMPONENT/binary-$ARCH/Packages.gz"; do
    printf ' %s %s %s\n' "$(sha256sum "$f" | cut -d' ' -f1)" "$(stat -c %s "$f")" "$f"
  done
} >Release
rm -f InRelease Release.gpg
gpg --batch --quiet --local-user "$FPR" --clearsign --output InRelease Release
gpg --batch --quiet --local-user "$FPR" --armor --detach-sign --output Release.gpg Release
echo "$REPO"
