#pragma once
// The shop of a benchmark that only reads, on either engine ($SYT_BENCH_ENGINE, gen/server.h):
// the generated file itself, or its copy in a database of the program's server, made at the
// first call and kept while the program runs.

#include "core/data/dialect.h"

#include <QString>
#include <string>

namespace syt::bench {

// file's shop on e; database names the server's copy.
QString ShopOn(Engine e, const QString& file, const QString& database);
// A benchmark's name on e: name itself on the file, name + "_OnPg" on the server.
std::string OnEngine(const char* name, Engine e);

}  // namespace syt::bench
