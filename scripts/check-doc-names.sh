#!/bin/sh
# Every name the docs quote in backticks exists: a path as a file or folder, an identifier
# somewhere in the code. A doc that names something renamed or removed fails here, not in a
# reader's hands. Reads the tree once (git's file list and the code's words), so it takes
# about a second; the code's words come from code only, never from a doc.
set -e
export LC_ALL=C
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git -c core.quotePath=false ls-files --cached --others --exclude-standard > "$tmp/files"
git grep --untracked -h -o -w -E '[A-Za-z0-9_]+' -- src tests bench tools scripts resources \
  CMakeLists.txt ':!*.md' | sort -u > "$tmp/words"

docs="README.md bench/README.md $(ls docs/*.md)"
for doc in $docs; do
  grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u | sed "s|^|$doc	|"
done > "$tmp/names"

# Names that need a look into one folder ("ui/kit/Msg") or are no plain word
# ("till-lines-own-workstation") come out as "grep<TAB>doc<TAB>folder<TAB>word"; the rest are
# decided here.
awk -F '\t' -v files="$tmp/files" -v words="$tmp/words" '
  BEGIN {
    while ((getline f < files) > 0) {
      have[f] = 1
      b = f; sub(/^.*\//, "", b); base[b] = 1
      sub(/\.[^.]*$/, "", b); stem[b] = 1                      # bench_pos.cpp: the program bench_pos
      while (sub(/\/[^\/]*$/, "", f)) have[f] = 1
    }
    while ((getline w < words) > 0) word[w] = 1
  }
  function exists(p,   b, n, i) {
    if ((p ".cpp") in have || ("src/" p ".cpp") in have) return 1
    if (p in have) return 1
    n = split("src/ src/core/ src/ui/ tests/ bench/ scripts/ tools/ docs/", b, " ")
    for (i = 1; i <= n; i++) if ((b[i] p) in have) return 1
    return 0
  }
  {
    doc = $1; name = $2
    if (name == "" || name ~ /[^A-Za-z0-9_:.\/()-]/) next        # text, commands, SQL
    if (name ~ /^\// || name ~ /\/$/ || name ~ /_$/) next          # devices, folders a shop makes, patterns
    if (name ~ /^_/ || name ~ /^\.[A-Za-z0-9]+$/) next             # parts of names: "_OnPg", ".xlsx"
    if (name ~ /^(\.\/)?build\//) next                            # what the build makes
    if (name ~ /\// || name ~ /\.(h|cpp|sql|sh|md|py)$/) {
      p = name
      sub(/\(.*$/, "", p); sub(/^\.\//, "", p)
      sub(/\/\.cpp$/, "", p)                                       # "x.h/.cpp": the pair
      sub(/\.\*$/, "", p)                                          # "x.*": any of them
      if (exists(p)) next
      last = p; sub(/^.*\//, "", last); dir = p; sub(/\/[^\/]*$/, "", dir)
      if (p ~ /\// && last !~ /\./ && ("src/" dir) in have) {      # "ui/kit/Msg": a name in a folder
        print "grep\t" doc "\t" name "\tsrc/" dir "\t" last
        next
      }
      if (p !~ /\//) {                                             # a bare file name anywhere
        if (p in base) next
      }
      print "missing\t" doc "\t`" name "` names no file"
      next
    }
    id = name
    sub(/\(.*$/, "", id); sub(/^.*::/, "", id); sub(/\.$/, "", id)
    if (id == "" || id ~ /\./) next
    # test names the build makes: test_<area>_<folder> of tests/<area>/<folder> (test_<folder> of
    # a folder of tests/ with no areas), a smoke run
    # smoke_<program>, a server pass <test>_OnPg
    t = id; sub(/_OnPg$/, "", t); sub(/^smoke_/, "", t)
    if (t ~ /^test_[a-z]+$/ && (("tests/" substr(t, 6)) in have)) next
    if (t ~ /^test_[a-z]+_/) {
      area = substr(t, 6); sub(/_.*$/, "", area)
      if (("tests/" area "/" substr(t, 7 + length(area))) in have) next
      print "missing\t" doc "\t`" name "` is no test program"
      next
    }
    if (id ~ /^[A-Za-z0-9_]+$/) {
      if (!(id in word) && !(t in stem)) print "missing\t" doc "\t`" name "` is nowhere in the code"
    } else {
      print "grep\t" doc "\t" name "\t.\t" id
    }
  }
' "$tmp/names" > "$tmp/verdicts"

: > "$tmp/stale"
grep '^missing	' "$tmp/verdicts" | cut -f2- | sed 's/\t/: /' >> "$tmp/stale" || true
grep '^grep	' "$tmp/verdicts" | while IFS='	' read -r _ doc name dir id; do
  git grep --untracked -q -w -F -e "$id" -- "$dir" ':!*.md' ||
    echo "$doc: \`$name\` is nowhere in the code" >> "$tmp/stale"
done

if [ -s "$tmp/stale" ]; then
  sort "$tmp/stale"
  echo "check-doc-names: $(wc -l < "$tmp/stale") name(s) quoted in the docs exist nowhere in the tree;" \
    "rename them in the docs (or drop the backticks where they are not names)." >&2
  exit 1
fi
