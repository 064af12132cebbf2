#!/bin/sh
# Writes the schema this build makes into tests/fixtures/schema/ (sqlite.sql, postgres.sql and
# the generation's digest in generations.txt) from the test build in build/: run it after a
# change of schema.sql, schema_pg.sql, the table of kinds or the kept tables' rules, and commit
# what it wrote. It refuses where the schema's meaning differs from the one recorded for the
# build's generation: raise kSchemaGeneration (src/core/data/schemastate.h) first (a comment
# or blank space written otherwise needs no new generation). For a new generation it prints
# the line to add to kRecordedGenerations in tests/core/data/schema_golden_test.cpp.
set -e
cd "$(dirname "$0")/.."
cmake --build build --target write_schema_sql > /dev/null
exec ./build/tests/write_schema_sql "$(pwd)"
