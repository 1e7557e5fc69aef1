#!/usr/bin/env bash
# The nightly backup script: today's archive of the data folder, complete
# and readable, and only the newest MANTER archives kept.
set -euo pipefail
SCRIPT="$1"
BCK="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/DADOS" "$WORK/copias"
printf '[EMPRESA]\nNOME=PIZZARIA\n' >"$WORK/DADOS/CONFIG.INI"
head -c 200000 /dev/urandom >"$WORK/DADOS/fotos.bin"
# Twenty earlier nights and a file that is no archive of the script.
for n in $(seq 1 20); do
  : >"$WORK/copias/velkora-2026-01-$(printf %02d "$n").bck"
done
echo "do dono" >"$WORK/copias/outra-copia.bck"
cat >"$WORK/backup.conf" <<CONF
DADOS=$WORK/DADOS
PASTA=$WORK/copias
MANTER=5
CONF

VELKORA_BACKUP_CONF="$WORK/backup.conf" VELKORA_BCK="$BCK" "$SCRIPT"

today="velkora-$(date +%Y-%m-%d).bck"
"$BCK" verify "$WORK/copias/$today" >/dev/null
"$BCK" list "$WORK/copias/$today" | grep -qi 'config.ini' ||
  { echo "the archive lacks CONFIG.INI"; exit 1; }
kept="$(cd "$WORK/copias" && ls -1 | sort | tr '\n' ' ')"
expected="outra-copia.bck velkora-2026-01-17.bck velkora-2026-01-18.bck velkora-2026-01-19.bck velkora-2026-01-20.bck $today "
if [ "$kept" != "$expected" ]; then
  echo "kept: $kept"
  echo "expected: $expected"
  exit 1
fi
# The environment wins over the file; a missing data folder fails loudly.
if DADOS="$WORK/nao-existe" VELKORA_BACKUP_CONF="$WORK/backup.conf" VELKORA_BCK="$BCK" \
  "$SCRIPT" 2>"$WORK/erro"; then
  echo "a backup of a missing folder succeeded"; exit 1
fi
grep -q 'falhou' "$WORK/erro"
echo "nightly backup: ok"
