// The folders of src/core form layers: a folder includes only folders of a lower layer, in
// the order docs/ARCHITECTURE.md (rule 13) gives, so none includes a folder that includes it
// back, directly or through others. Folders on a cycle can only be built, tested and
// understood together; an include that runs up the order, or closes a cycle, fails here
// with the include that does it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <vector>

namespace {

// folder -> folder it includes -> the first include line seen ("posting/stock.cpp:3").
using FolderGraph = std::map<QString, std::map<QString, QString>>;

FolderGraph ReadFolderIncludes(const QString& coreDir)
{
    // Either bracket: <core/...> names the same header as "core/...".
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]core/([^/">]+)/)"));
    FolderGraph graph;
    const QDir core(coreDir);
    for (const QString& folder : core.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        graph[folder];
        QStringList files;
        QDirIterator it(core.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream in(&f);
            for (int line = 1; !in.atEnd(); ++line) {
                const QRegularExpressionMatch m = include.match(in.readLine());
                if (m.hasMatch() && m.captured(1) != folder && !graph[folder].count(m.captured(1)))
                    graph[folder][m.captured(1)] = core.relativeFilePath(path) + QStringLiteral(":") + QString::number(line);
            }
        }
    }
    return graph;
}

// The first cycle found, as "a -> b (a/x.h:3) -> a (b/y.cpp:7)"; empty when there is none.
QString FindCycle(const FolderGraph& graph)
{
    enum class Mark { New, Open, Done };
    std::map<QString, Mark> mark;
    QStringList path;  // the folders open on the walk, in order
    std::function<QString(const QString&)> visit = [&](const QString& folder) -> QString {
        mark[folder] = Mark::Open;
        path << folder;
        const auto edges = graph.find(folder);
        if (edges != graph.end()) {
            for (const auto& [to, where] : edges->second) {
                if (mark[to] == Mark::Open) {
                    QString text = to;
                    const QStringList loop = path.mid(path.indexOf(to)) << to;
                    for (int i = 1; i < loop.size(); ++i)
                        text += QStringLiteral(" -> %1 (%2)").arg(loop[i], graph.at(loop[i - 1]).at(loop[i]));
                    return text;
                }
                if (mark[to] == Mark::New)
                    if (QString found = visit(to); !found.isEmpty())
                        return found;
            }
        }
        path.removeLast();
        mark[folder] = Mark::Done;
        return {};
    };
    for (const auto& [folder, edges] : graph)
        if (mark[folder] == Mark::New)
            if (QString found = visit(folder); !found.isEmpty())
                return found;
    return {};
}

// The order of docs/ARCHITECTURE.md, rule 13, lowest first: util; data; shell; masterdata;
// posting and reportdef; documents, finance, pos and stock; reports and login; admin.
// printing uses data and util only: it stands beside shell.
const std::map<QString, int>& DocumentedLayers()
{
    static const std::map<QString, int> layers = {
        {QStringLiteral("util"), 0},      {QStringLiteral("data"), 1},      {QStringLiteral("shell"), 2},
        {QStringLiteral("printing"), 2},  {QStringLiteral("masterdata"), 3}, {QStringLiteral("posting"), 4},
        {QStringLiteral("reportdef"), 4}, {QStringLiteral("documents"), 5}, {QStringLiteral("finance"), 5},
        {QStringLiteral("pos"), 5},       {QStringLiteral("stock"), 5},     {QStringLiteral("reports"), 6},
        {QStringLiteral("login"), 6},     {QStringLiteral("admin"), 7},
    };
    return layers;
}

// Every include of a folder that is not below the includer in layers, as "a -> b (a/x.h:3)",
// and every folder the order does not place, as "a: no layer"; in folder order.
QStringList EdgesAgainstOrder(const FolderGraph& graph, const std::map<QString, int>& layers)
{
    QStringList out;
    for (const auto& [folder, edges] : graph) {
        const auto at = layers.find(folder);
        if (at == layers.end()) {
            out << folder + QStringLiteral(": no layer");
            continue;
        }
        for (const auto& [to, where] : edges) {
            const auto target = layers.find(to);
            if (target != layers.end() && target->second >= at->second)
                out << QStringLiteral("%1 -> %2 (%3)").arg(folder, to, where);
        }
    }
    return out;
}

void WriteFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

}  // namespace

TEST(IncludeGraph, FindsCyclesBetweenFoldersOfATree)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // path under core, text
        QString cycle;
    };
    const std::vector<Case> cases = {
        {"layers",
         {{"a/x.h", "#include \"core/b/y.h\"\n#include \"core/a/z.h\"\n"}, {"b/y.h", "#include \"core/c/w.h\"\n"}, {"c/w.h", ""}},
         QString()},
        {"two folders",
         {{"a/x.cpp", "#include \"core/a/x.h\"\n\n#include \"core/b/y.h\"\n"}, {"b/y.h", "#pragma once\n#include \"core/a/x.h\"\n"}},
         QStringLiteral("a -> b (a/x.cpp:3) -> a (b/y.h:2)")},
        {"three folders, found through a subfolder",
         {{"a/x.h", "#include \"core/b/y.h\"\n"},
          {"b/deep/y.cpp", "#include \"core/c/w.h\"\n"},
          {"c/w.h", "// #include \"core/a/x.h\" is only a comment\n  #  include \"core/a/x.h\"\n"}},
         QStringLiteral("a -> b (a/x.h:1) -> c (b/deep/y.cpp:1) -> a (c/w.h:2)")},
        {"an include in angle brackets",
         {{"a/x.cpp", "#include <QString>\n#include <core/b/y.h>\n"}, {"b/y.h", "#include<core/a/x.h>\n"}},
         QStringLiteral("a -> b (a/x.cpp:2) -> a (b/y.h:1)")},
        {"a folder including itself", {{"a/x.cpp", "#include \"core/a/x.h\"\n"}}, QString()},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const auto& [path, text] : c.files)
            WriteFile(dir.filePath(QString::fromUtf8(path)), QString::fromUtf8(text));
        EXPECT_EQ(FindCycle(ReadFolderIncludes(dir.path())).toStdString(), c.cycle.toStdString()) << c.name;
    }
}

TEST(IncludeGraph, CoreFoldersIncludeNoFolderThatIncludesThemBack)
{
    const FolderGraph graph = ReadFolderIncludes(QStringLiteral(SYT_SOURCE_DIR "/src/core"));
    // The tree was read: the posting engine is included by the documents it posts.
    ASSERT_TRUE(graph.count(QStringLiteral("documents")) && graph.at(QStringLiteral("documents")).count(QStringLiteral("posting")));
    EXPECT_EQ(FindCycle(graph).toStdString(), "");
}

TEST(IncludeGraph, FindsIncludesAgainstTheOrderOfLayers)
{
    const std::map<QString, int> layers = {{QStringLiteral("low"), 0}, {QStringLiteral("mid"), 1}, {QStringLiteral("side"), 1},
                                           {QStringLiteral("top"), 2}};
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
        QStringList against;
    };
    const std::vector<Case> cases = {
        {"downwards only",
         {{"top/a.cpp", "#include \"core/mid/b.h\"\n#include \"core/low/c.h\"\n"}, {"mid/b.h", "#include \"core/low/c.h\"\n"},
          {"low/c.h", ""}},
         {}},
        {"up, without a cycle",
         {{"low/c.cpp", "#include \"core/low/c.h\"\n#include \"core/top/a.h\"\n"}, {"top/a.h", ""}},
         {QStringLiteral("low -> top (low/c.cpp:2)")}},
        {"up, in angle brackets", {{"low/c.cpp", "#include <vector>\n#include <core/top/a.h>\n"}, {"top/a.h", ""}},
         {QStringLiteral("low -> top (low/c.cpp:2)")}},
        {"sideways within a layer", {{"mid/b.cpp", "#include \"core/side/d.h\"\n"}, {"side/d.h", ""}},
         {QStringLiteral("mid -> side (mid/b.cpp:1)")}},
        {"a folder the order does not place", {{"new/e.cpp", "#include \"core/low/c.h\"\n"}, {"low/c.h", ""}},
         {QStringLiteral("new: no layer")}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const auto& [path, text] : c.files)
            WriteFile(dir.filePath(QString::fromUtf8(path)), QString::fromUtf8(text));
        EXPECT_EQ(EdgesAgainstOrder(ReadFolderIncludes(dir.path()), layers), c.against) << c.name;
    }
}

TEST(IncludeGraph, CoreFoldersIncludeOnlyLowerLayers)
{
    const FolderGraph graph = ReadFolderIncludes(QStringLiteral(SYT_SOURCE_DIR "/src/core"));
    ASSERT_TRUE(graph.count(QStringLiteral("admin")));
    EXPECT_EQ(EdgesAgainstOrder(graph, DocumentedLayers()).join(u'\n').toStdString(), "");
}
