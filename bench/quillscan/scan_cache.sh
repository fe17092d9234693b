# The cache that the scan benchmarks time, sourced by bench/quillscan/run.sh and
# bench/quillview/scan.sh: make_scan_cache makes FILES tile files with
# quillscan_make_cache in a new folder $work (removed at exit), records 80% of them in the
# verification database $db with the sqlite3 tool, and leaves an empty folder $work/empty.
# scan runs quillscan on the cache as the benchmarks time it. Both read $bin.
make_scan_cache() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cache=$work/cache db=$work/db_verify.db3
  "$bin/quillscan_make_cache" "$cache" "$1" >"$work/rows.sql" 2>"$work/expected.txt"
  mkdir "$work/empty"
  "$bin/quillverify" --db "$db" "$work/empty" >/dev/null  # makes the tables
  sqlite3 "$db" <"$work/rows.sql"
}

scan() { (cd "$work" && "$bin/quillscan" --db "$db" --format csv "$cache"); }
