#pragma once
// config.ini with Windows INI semantics: sections and keys ignore letter case, values are
// taken as written (no escaping), a missing file, section or key gives the default, and a
// writer creates what is missing. The file is UTF-8.
//
// A file is parsed once and kept (for all IniFile objects of the process) until it changes
// on disk: every read compares the file's identity, size and times, so a change by another
// program, or by our own writers, is read at the next call.

#include <QString>
#include <QStringList>

namespace syt {

class IniFile {
public:
    explicit IniFile(const QString& path);

    bool exists() const;
    QString path() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    double ReadFloat(const QString& section, const QString& key, double def = 0.0) const;
    // True for any non-zero integer; a value that is no integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;

    // Writers rewrite the file atomically; they throw syt::Error (a std::runtime_error)
    // when it cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // How often a file was read and parsed in this process (tests).
    static quint64 parseCount();

private:
    QStringList load() const;
    void save(const QStringList& lines) const;
    // Line index of the value, or -1; fills *sectionEnd with the line after the section's
    // last line (or -1 when the section is missing).
    int find(const QStringList& lines, const QString& section, const QString& key, int* sectionEnd) const;

    QString m_path;
};

// The program's own config.ini (AppPaths::configIni()).
IniFile Config();

}  // namespace syt
