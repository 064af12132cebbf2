#!/bin/sh
# Every name the docs quote in backticks exists: a path as a file, an identifier somewhere in
# the code. A doc that names something renamed or removed fails here, not in a reader's hands.
set -e
cd "$(dirname "$0")/.."
missing=0
for doc in README.md docs/*.md bench/README.md; do
  grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u | while IFS= read -r name; do
    case "$name" in
      *[!A-Za-z0-9_:./\(\)-]*|"") continue ;;   # text, commands, SQL: not a name
      /*|*/|*_|build/*|test_*) continue ;;      # devices, folders a shop makes, patterns, built things
    esac
    case "$name" in
      */*|*.h|*.cpp|*.sql|*.sh|*.md|*.py)
        p=${name%%(*}
        p=${p%%/.cpp}   # "x.h/.cpp": the pair
        p=${p%%.\*}     # "x.*": any of them
        [ -e "$p.cpp" ] || [ -e "src/$p.cpp" ] || [ -e "bench/${p#bench/}.cpp" ] && continue
        # "ui/kit/Msg": a name in a folder
        last=${p##*/}
        case "$last" in *.*) ;; *)
          if [ -d "src/${p%/*}" ] && git grep -q -w -F -e "$last" -- "src/${p%/*}"; then continue; fi ;;
        esac
        for base in "" src/ src/core/ src/ui/ tests/ bench/ scripts/ tools/ docs/; do
          [ -e "$base$p" ] && continue 2
        done
        # a bare file name anywhere in the tree
        case "$p" in */*) ;; *) [ -n "$(git ls-files "*/$p" "$p" | head -1)" ] && continue ;; esac
        echo "$doc: \`$name\` names no file" ;;
      *)
        id=${name%%(*}
        id=${id##*::}
        id=${id%.}
        case "$id" in *.*|"") continue ;; esac
        git grep -q -w -F -e "$id" -- src tests bench tools scripts CMakeLists.txt || echo "$doc: \`$name\` is nowhere in the code" ;;
    esac
  done
done > /tmp/doc-names.$$
if [ -s /tmp/doc-names.$$ ]; then
  cat /tmp/doc-names.$$
  rm -f /tmp/doc-names.$$
  exit 1
fi
rm -f /tmp/doc-names.$$
