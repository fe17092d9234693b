#!/usr/bin/env bash
# The package test: makes the Debian packages, installs them with dpkg into a fresh root,
# and checks what a user meets there against the programs' own --help: the programs run;
# the changelog names the package's version; every program has a manual page that
# renders without warnings and names every option, and a completion that offers every
# option; the desktop entry is valid and its icon installed; apt can resolve the Depends
# on this machine; lintian finds no error. Skipped without dpkg. The Windows zip, where
# it was made, holds quillscrub.exe, which answers --version with the version under wine,
# and a README of that version that shows how to run it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v dpkg >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "test_package: skipped: dpkg is not installed, so no Debian package can be made"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "test_package: FAIL: $*" >&2; failures=$((failures + 1)); }

mapfile -t made < <("$root/scripts/package.sh" "$work/debs")
debs=() zips=()
for package in "${made[@]}"; do
  case $package in
    *.deb) debs+=("$package") ;;
    *.zip) zips+=("$package") ;;
  esac
done
[ ${#debs[@]} -gt 0 ] || { fail "package.sh made no package"; exit 1; }
version=$(dpkg-deb -f "${debs[0]}" Version)
logged=$(dpkg-parsechangelog -l "$root/dist/deb/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog's last version is $logged, the package's $version"
fake=$work/root
mkdir -p "$fake/var/lib/dpkg/info" "$fake/var/lib/dpkg/updates"
touch "$fake/var/lib/dpkg/status"
# The fresh root holds no libraries, so its Depends cannot be met there; the programs run
# on this machine's libraries, and apt checks the Depends against this machine below.
dpkg --root="$fake" --log=/dev/null --force-depends -i "${debs[@]}" >/dev/null 2>&1 ||
  { fail "dpkg -i into $fake"; exit 1; }
bin=$fake/usr/bin
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# Prints the options that `PROGRAM --help` names in its synopsis ("[--db FILE]", not the
# "[-B" of a value "A[-B]") and its option lines ("  -h, --help"), and --help itself, one
# a line.
help_options() {
  { "$bin/$1" --help | grep -oE -- '(^ *| \[|, )--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[^-]*//'
    echo --help; } | sort -u
}

# Prints the completions of the command line $1 (cursor at its end), split into words
# as readline splits them, from the installed completion of its program.
complete_line() {
  local line=$1 program=${1%% *}
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    read -ra COMP_WORDS <<< "$(sed -E "s/([:=])/ \\1 /g" <<< "$2")"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
    function=$(complete -p "$3" | sed -E "s/.*-F ([^ ]+).*/\\1/")
    "$function" "$3" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"
  ' _ "$fake/usr/share/bash-completion/completions/$program" "$line" "$program"
}

# Checks that the completion of LINE offers every word of the rest of the arguments.
expect_completion() {
  local line=$1 offered word
  shift
  offered=$(complete_line "$line")
  for word in "$@"; do
    grep -qxF -- "$word" <<< "$offered" || fail "completing '$line' does not offer $word"
  done
}

out=$("$bin/quillscrub" --version) || fail "quillscrub --version exits $?"
[[ $out == *"$version"* ]] || fail "quillscrub --version prints '$out', not the version $version"
"$bin/quillscan" --help | grep -q '^Usage: quillscan' || fail "quillscan --help prints no usage"

have_completion=1
[ -f /usr/share/bash-completion/bash_completion ] ||
  { have_completion=0; echo "test_package: completion not checked: bash-completion is not installed"; }
for path in "$bin"/*; do
  program=$(basename "$path")
  page=$fake/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || { fail "$program has no manual page"; continue; }
  warnings=$( { man --warnings -l "$page" >/dev/null; zcat "$page" | groff -ww -man -z; } 2>&1)
  [ -z "$warnings" ] || fail "the manual page of $program warns: $warnings"
  text=$(MANWIDTH=1000 man -l "$page")
  mapfile -t options < <(help_options "$program")
  [ ${#options[@]} -gt 0 ] || fail "$program --help names no option"
  for option in "${options[@]}"; do
    grep -qF -- "$option" <<< "$text" || fail "the manual page of $program lacks $option"
  done
  [ -f "$fake/usr/share/bash-completion/completions/$program" ] ||
    { fail "$program has no completion"; continue; }
  [ $have_completion = 1 ] || continue
  expect_completion "$program -" "${options[@]}"
  for offered in $(complete_line "$program -"); do
    printf '%s\n' "${options[@]}" | grep -qxF -- "$offered" ||
      fail "completing '$program -' offers $offered, which $program --help does not name"
  done
done

if [ $have_completion = 1 ] && [ -x "$bin/quillscan" ]; then
  expect_completion "quillscan --sort S" Size Size:desc Status Status:desc
  expect_completion "quillscan --sort=Ver" Verified Verified:desc
  expect_completion "quillscan --sort FileName:d" desc
  expect_completion "quillscan --format " text csv json
  expect_completion "quillexport --format " mbtiles folder
  expect_completion "quillexport --tile-version n" newest
  # quillscan takes every value its completion offers.
  mkdir -p "$work/empty"
  for option in --sort --format; do
    for value in $(complete_line "quillscan $option "); do
      "$bin/quillscan" --ignore-unavailable --db "$work/none.db3" "$option" "$value" \
        "$work/empty" >/dev/null 2>&1 || fail "quillscan refuses $option $value, which completion offers"
    done
  done
  mkdir -p "$work/cwd/cache" && touch "$work/cwd/tiles.dump"
  cd "$work/cwd"
  expect_completion "quillscrub -FI ti" tiles.dump
  expect_completion "quillscan --hide-ok c" cache
  expect_completion "quillscan --db=ti" tiles.dump
  cd "$root"
fi

desktop=$fake/usr/share/applications/quillview.desktop
if [ -f "$desktop" ]; then
  if command -v desktop-file-validate >/dev/null; then
    problems=$(desktop-file-validate "$desktop" 2>&1) || fail "the desktop entry: $problems"
  fi
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -n "$icon" ] || fail "the desktop entry names no icon"
  for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$fake/usr/share/icons/hicolor/$size/apps/$icon".* >/dev/null 2>&1 ||
      fail "no $size icon $icon"
  done
fi

apt-get install --simulate "${debs[@]}" >/dev/null 2>"$work/apt.err" ||
  fail "apt cannot resolve the Depends on this machine: $(cat "$work/apt.err")"

if command -v lintian >/dev/null; then
  # lintian exits 1 when it reports an error, 2 when it could not check.
  status=0
  lintian --tag-display-limit 0 "${debs[@]}" > "$work/lintian.out" 2>"$work/lintian.err" || status=$?
  grep '^W: ' "$work/lintian.out" || true
  [ $status -le 1 ] || fail "lintian could not check the packages: $(cat "$work/lintian.err")"
  ! grep -q '^E: ' "$work/lintian.out" || fail "lintian: $(grep '^E: ' "$work/lintian.out")"
else
  echo "test_package: lintian not run: it is not installed"
fi

for zip in "${zips[@]}"; do
  folder=quillscrub-$version-win64
  [ "${zip##*/}" = "$folder.zip" ] || fail "the Windows zip is named ${zip##*/}, not $folder.zip"
  listed=$(unzip -Z1 "$zip" | LC_ALL=C sort | xargs)
  [ "$listed" = "$folder/README.txt $folder/quillscrub.exe" ] ||
    fail "the Windows zip holds $listed, not quillscrub.exe and README.txt"
  unzip -q "$zip" -d "$work/win"
  readme=$work/win/$folder/README.txt
  grep -q "^quillscrub $version for Windows" "$readme" ||
    fail "the Windows README does not name the version $version"
  grep -q 'quillscrub.exe -fi tiles.dump -fo tiles.clean.dump' "$readme" ||
    fail "the Windows README does not show how to run quillscrub.exe"
  if command -v wine >/dev/null; then
    out=$(WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' \
          wine "$work/win/$folder/quillscrub.exe" --version) || fail "quillscrub.exe --version exits $?"
    [ "$out" = "quillscrub $version" ] || fail "quillscrub.exe --version prints '$out' under wine"
  fi
done

[ $failures -eq 0 ] || exit 1
echo "test_package: ok: ${made[*]##*/}"
