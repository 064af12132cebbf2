#pragma once
// The texts written from the build's schema scripts and rules (schema.sql with its kinds and
// kept tables' triggers written in, the server's script, the schema's objects, the page
// indexes) are made once and kept. A test that changes a rule they are written from
// (SetKeptRulesHook, core/data/keptsql.h; SetPageIndexHook, core/data/schemaobjects.h) calls
// SchemaTextsChanged, and each is made anew at its next use.
//
//     static SchemaTextCache<QString> cache;
//     return cache.get([] { return SchemaScript(...); });

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace syt {

int SchemaTextRevision();
void SchemaTextsChanged();

template <class T>
class SchemaTextCache {
public:
    template <class Make>
    T get(Make make)
    {
        QMutexLocker lock(&m_mutex);
        const int now = SchemaTextRevision();
        if (m_revision != now) {
            m_value = make();
            m_revision = now;
        }
        return m_value;
    }

private:
    QMutex m_mutex;
    T m_value{};
    int m_revision = -1;
};

}  // namespace syt
