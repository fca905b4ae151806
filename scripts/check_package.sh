#!/usr/bin/env bash
# Installs the package that scripts/package.sh built, uses the installed program
# as a user would (the command line, its manual page, the desktop program
# offscreen) and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
deb=$(ls build/release/package/tabrino_*.deb | head -n 1)
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb"
trap '$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tabrino' EXIT

test "$(command -v tabrino-cli)" = /usr/bin/tabrino-cli
tabrino-cli --version
work=$(mktemp -d)
printf 'a\tb\r\nc\td\r\n' > "$work/in.tsv"
tabrino-cli tab2csv --quiet "$work/in.tsv" "$work/out.csv" 2>/dev/null
printf '"a","b"\r\n"c","d"\r\n' | cmp - "$work/out.csv"
for f in /usr/share/applications/tabrino.desktop /usr/share/metainfo/org.tabrino.Tabrino.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/tabrino.svg /usr/share/icons/hicolor/48x48/apps/tabrino.png \
         /usr/share/man/man1/tabrino-cli.1.gz /usr/share/tabrino/tabrino.hlp/index.html; do
  test -s "$f" || { echo "missing: $f"; exit 1; }
done
# The desktop program starts, opens the dropped-in file's window and runs until stopped.
status=0
QT_QPA_PLATFORM=offscreen HOME="$work" timeout 5 tabrino "$work/in.tsv" || status=$?
test "$status" -eq 124 || { echo "tabrino ended early with status $status"; exit 1; }
rm -rf "$work"
echo "installed package works"
