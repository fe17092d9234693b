#!/usr/bin/env bash
# The Windows test: builds quillscrub.exe (scripts/build-windows.sh) and runs it under
# wine (WINEDEBUG=-all, a private WINEPREFIX in build/windows) beside the Linux build of
# the release folder given (default build/release, built already):
#  - the executable imports the system's DLLs only;
#  - the quillscrub program tests that make sense on Windows pass with the executable in
#    the program's place (QUILL_PROGRAM_quillscrub, which BuiltProgram honours);
#  - on every fuzz seed of scrub_dump and on generated dumps, and for the file options,
#    the same-file refusals, bad calls and UTF-8 file names, its standard output, error
#    lines, exit status and the files it leaves are the Linux build's, byte for byte, and
#    db5.3_load loads its output;
#  - a read-only output file is kept, and Ctrl-C removes the temporary file.
# Skipped, in one line, where the cross compiler or wine cannot be installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute, as the runs below start the Linux build from other folders.
release=$(cd "${1:-$root/build/release}" && pwd)
started=$SECONDS
if ! "$root/scripts/setup.sh" windows >/dev/null 2>&1 ||
  ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  echo "test_windows: skipped: the mingw-w64 cross compiler or wine cannot be installed here"
  exit 0
fi
exe=$("$root/scripts/build-windows.sh" | tail -n 1)
dir=$(dirname "$exe")
export WINEPREFIX=$dir/wineprefix
work=$(mktemp -d)
# Ends this prefix's wine server, which would linger a few seconds.
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() { echo "test_windows: FAIL: $*" >&2; failures=$((failures + 1)); }

imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | LC_ALL=C sort | xargs)
[ "$imports" = "KERNEL32.dll SHELL32.dll msvcrt.dll" ] ||
  fail "quillscrub.exe imports $imports, not only the system's KERNEL32, SHELL32 and msvcrt"

# The program as the tests run it. UTF-8 names reach it only under a UTF-8 locale; mono
# and gecko, which a new prefix would offer to install, are not wanted.
wrapper=$dir/quillscrub-wine
cat > "$wrapper" <<EOF
#!/bin/sh
# Runs quillscrub.exe under wine in its own prefix (written by scripts/test_windows.sh).
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=C.UTF-8
exec wine '$exe' "\$@"
EOF
chmod +x "$wrapper"
"$wrapper" --version >/dev/null 2>&1 || fail "quillscrub.exe --version does not run under wine"

# The program tests left out under wine, and why.
left_out=(
  # It checks that the POSIX permission bits (0604) are kept; Windows has none to keep.
  OutputFileIsReplacedOnlyByACompletedRun
  # As root they run as the user nobody (setpriv), and a wine prefix serves one user; the
  # read-only output file is checked below.
  ReadOnlyOutputFileIsKept UnreadableInputIsAccessDenied
  FolderThatTakesNoNewFileIsNamedForTheTemporaryFile
  # POSIX signals; the Windows side is the Ctrl-C handler, checked below.
  KilledRunLeavesTheOutputAsItWas
  # A folder as standard input, which Windows has no counterpart of (wine reports EINVAL).
  FailedRunMarksStandardOutput
  # For the handles wine makes of redirected Unix descriptors it gives no volume serial
  # number; the same-file cases by name are compared below.
  RefusesToWriteOverItsInput
  # The same for the report, with links and redirections; the cases by name are compared
  # below.
  ReportIsNeverWrittenOverTheInputOrTheOutput
  # wine gives a closed Unix descriptor a handle of its own.
  ClosedStandardStreamsStayClosed
  # Unix symbolic links; on Windows a link at the output's name is replaced.
  OutputThroughALinkWritesWhereItLeads
  # ulimit -f and -n, and bad names as wine reports them.
  RunLevelErrors
  # ulimit -v, under which wine does not start.
  MemoryExhaustedByTheCheckFailsTheRun
  # strace injects a failed sync into Linux system calls, which wine's calls are not.
  FailedFolderSyncSaysTheNewFileIsInPlace
)
filter="QuillScrubProgram.*:DbUtilsPeerTest.*:-$(printf 'QuillScrubProgram.%s:' "${left_out[@]}")"
shards=$(nproc)
[ "$shards" -le 4 ] || shards=4
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i QUILL_PROGRAM_quillscrub=$wrapper \
    "$release/bin/quillscrub_tests" --gtest_filter="$filter" --gtest_brief=1 >"$work/shard$i.log" 2>&1 &
  pids+=($!)
done
passed=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { cat "$work/shard$i.log"; fail "the quillscrub program tests under wine"; }
  passed=$((passed + $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$work/shard$i.log")))
done

# The files the runs below start from, copied for each run.
files=$work/files
mkdir -p "$files"
make_dump="$release/bin/make_tile_dump"
"$make_dump" --records 2000 --min-body 20 --max-body 3000 --meta \
  --damage 3:checksum,10:magic,20:size,30:date,40:truncated,50:odd-length,60:non-hex >"$files/in.dump"
"$make_dump" --records 300 --versioned --bad-checksums 7,8 >"$work/versioned.dump"
sed 's/$/\r/' "$files/in.dump" >"$work/crlf.dump"
cp "$root/fuzz/seeds/scrub_dump/valid" "$files/x.dump"
ln -s x.dump "$files/link.dump"
ln "$files/x.dump" "$files/hard.dump"
cp "$root/fuzz/seeds/scrub_dump/failed_run" "$files/stop.dump"
cp "$files/in.dump" "$files/Kärtchen-地図.dump"

# Runs quillscrub with the arguments in a copy of the files, standard input from the
# first argument, as the Linux build and as the Windows one; fails unless their output,
# error lines, exit status and files are the same.
compared=0
# run_both INPUT ARGS...: the two runs, their outputs in $work; returns whether they agree.
run_both() {
  local input=$1 side program status
  shift
  for side in linux windows; do
    program=$release/bin/quillscrub
    [ $side = windows ] && program=$wrapper
    rm -rf "${work:?}/$side" && cp -a "$files" "$work/$side"
    status=0
    (cd "$work/$side" && "$program" "$@" <"$input" >"$work/$side.out" 2>"$work/$side.err") || status=$?
    echo "exit status $status" >>"$work/$side.err"
  done
  cmp -s "$work/linux.out" "$work/windows.out" && cmp -s "$work/linux.err" "$work/windows.err" &&
    diff -r "$work/linux" "$work/windows" >"$work/files.diff"
}

# Fails unless the two runs agree. On a loaded machine wine now and then loses the last
# line a process writes as it ends; a run that differs is run once more, and one that
# differs twice fails.
same_run() {
  compared=$((compared + 1))
  run_both "$@" && return
  echo "test_windows: quillscrub ${*:2} < ${1##*/} differed once; running it again" >&2
  if ! run_both "$@"; then
    diff "$work/linux.err" "$work/windows.err" >&2 || true
    cat "$work/files.diff" >&2
    fail "quillscrub ${*:2} < ${1##*/}: the Windows build's run differs from the Linux build's"
  fi
}

for input in "$root"/fuzz/seeds/scrub_dump/* "$files/in.dump" "$work/versioned.dump" "$work/crlf.dump"; do
  same_run "$input"
done
same_run /dev/null -fi in.dump -fo out.dump
db5.3_load -f "$work/windows/out.dump" "$work/loaded.sdb" || fail "db5.3_load refuses the Windows build's output"
same_run /dev/null -FI in.dump -fo x.dump
same_run /dev/null -fi Kärtchen-地図.dump -fo sauber-地図.dump
for args in "-fi x.dump -fo x.dump" "-fi x.dump -fo ./x.dump" "-fi link.dump -fo x.dump" \
  "-fi x.dump -fo hard.dump" "-fi stop.dump" "-fi missing.dump -fo out.dump" "-fi" \
  "-fi in.dump -fo" "-fi in.dump -fo no/out.dump" "-fi in.dump/x" "-fi in.dump -fo x.dump/y" \
  "-fi in.dump -fo ." "-fi missing.dump -fo ." "in.dump" "-fi=in.dump -fo out.dump" \
  "-fi in.dump -fo out.dump --report r.csv" "-fi x.dump -fo out.dump --report x.dump" \
  "-fi in.dump -fo x.dump --report ./x.dump" "-fi in.dump -fo new.dump --report ./new.dump" \
  "-fi in.dump -fo out.dump --report no/r.csv" "--help" "--version"; do
  read -ra words <<<"$args"
  same_run /dev/null "${words[@]}"
done

# A read-only output file is refused and kept (as root the Linux build writes it).
rm -rf "$work/ro" && cp -a "$files" "$work/ro" && chmod 0444 "$work/ro/x.dump"
status=0
err=$(cd "$work/ro" && "$wrapper" -fi in.dump -fo x.dump 2>&1) || status=$?
[ "$status:$err" = "1:quillscrub: [EInOutError] File access denied" ] ||
  fail "a read-only output file: exit status $status, '$err'"
cmp -s "$work/ro/x.dump" "$files/x.dump" || fail "a read-only output file was changed"

# Ctrl-C (wine hands SIGINT to the console control handlers) while the output is being
# written removes the temporary file and leaves the output as it was.
mkdir "$work/interrupt" && cd "$work/interrupt"
mkfifo in && echo old >out.dump
"$wrapper" -fi in -fo out.dump &
pid=$!
exec 3>in
head -c 100 "$files/in.dump" >&3
for ((i = 0; i < 200; i++)); do
  ls out.dump.quillscrub-incomplete-* >/dev/null 2>&1 && break
  sleep 0.05
done
kill -INT "$pid"
wait "$pid" || true
exec 3>&-
[ "$(ls)" = "$(printf 'in\nout.dump')" ] && [ "$(cat out.dump)" = old ] ||
  fail "after Ctrl-C the folder holds $(ls | xargs) and out.dump '$(head -c 40 out.dump)'"
cd "$root"

[ $failures -eq 0 ] || exit 1
echo "test_windows: ok: $passed program tests under wine, $compared runs the same as on Linux" \
  "($((SECONDS - started)) s)"
