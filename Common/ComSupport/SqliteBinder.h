#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdint>

// Binds a prepared statement's values by position from 1, in call order; ok() is false once any
// bind failed. Text is bound as UTF-8, so a null QString is stored as the empty string, never as
// SQL NULL. Values are copied into the statement.
class SqliteBinder {
public:
    explicit SqliteBinder(sqlite3_stmt* statement) : m_statement(statement) {}

    SqliteBinder& text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        check(sqlite3_bind_text(m_statement, m_index++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteBinder& blob(const QByteArray& value)
    {
        check(sqlite3_bind_blob(m_statement, m_index++, value.constData(), int(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteBinder& integer(int64_t value)
    {
        check(sqlite3_bind_int64(m_statement, m_index++, sqlite3_int64(value)));
        return *this;
    }
    bool ok() const { return m_ok; }

private:
    void check(int result) { m_ok = m_ok && result == SQLITE_OK; }

    sqlite3_stmt* m_statement;
    int m_index = 1;
    bool m_ok = true;
};
