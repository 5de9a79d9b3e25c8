#include "instruments/AccessTable.h"

#include <QFile>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <mdbtools.h>
#include <unistd.h>

namespace AccessTable {

namespace {

// A table of a few instruments' results; a file that claims more rows than this is not read to its end.
constexpr int MaxAccessRows = 1000000;

bool accessFail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// libmdb prints its complaints about a damaged file, and hex dumps of its pages, on the process's standard output
// and standard error, with no switch to stop it. While it reads, both go to /dev/null; the caller logs the failure
// once. What stdio buffered is flushed on either side, so nothing of ours is lost and nothing of libmdb's comes out
// later. One reader at a time: nested silences on two threads could restore the descriptors crosswise.
class QuietStandardOutput
{
public:
    QuietStandardOutput() : lock_(mutex())
    {
        std::fflush(stdout);
        std::fflush(stderr);
        null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        savedErr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (null_ >= 0 && savedOut_ >= 0 && savedErr_ >= 0) {
            ::dup2(null_, STDOUT_FILENO);
            ::dup2(null_, STDERR_FILENO);
        }
    }
    ~QuietStandardOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        if (null_ >= 0 && savedOut_ >= 0 && savedErr_ >= 0) {
            ::dup2(savedOut_, STDOUT_FILENO);
            ::dup2(savedErr_, STDERR_FILENO);
        }
        for (const int fd : {null_, savedOut_, savedErr_}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    QuietStandardOutput(const QuietStandardOutput &) = delete;
    QuietStandardOutput &operator=(const QuietStandardOutput &) = delete;

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> lock_;
    int null_ = -1, savedOut_ = -1, savedErr_ = -1;
};

}  // namespace

bool IsAccessHeader(const QByteArray &head)
{
    return head.size() >= 19 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

bool Read(const QString &fileName, const QString &table, TMemDataSet &out, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return accessFail(error, fileName + QStringLiteral(": ") + file.errorString());
    if (!IsAccessHeader(file.read(32)))
        return accessFail(error, fileName + QStringLiteral(": no Access file"));
    file.close();

    // libmdb reads the variable when it opens a file: Jet 3 texts are GBK, not its default CP1252.
    qputenv("MDB_JET3_CHARSET", "CP936");
    const QuietStandardOutput quiet;  // to the end of the read, past the handles' release below
    const QByteArray path = QFile::encodeName(fileName);
    std::unique_ptr<MdbHandle, void (*)(MdbHandle *)> mdb(mdb_open(path.constData(), MDB_NOFLAGS), mdb_close);
    if (!mdb)
        return accessFail(error, fileName + QStringLiteral(": cannot be opened"));
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return accessFail(error, fileName + QStringLiteral(": no catalogue"));
    QByteArray name = table.toUtf8();
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> def(
        mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE), mdb_free_tabledef);
    if (!def)
        return accessFail(error, QStringLiteral("no table \"%1\" in %2").arg(table, fileName));
    if (!mdb_read_columns(def.get()))
        return accessFail(error, QStringLiteral("the columns of \"%1\" cannot be read").arg(table));

    TMemDataSet read;
    const int columns = int(def->num_cols);
    std::vector<std::vector<char>> values(columns, std::vector<char>(MDB_BIND_SIZE + 1));
    std::vector<int> lengths(columns);
    for (int c = 0; c < columns; ++c) {
        const auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, c));
        read.fieldNames << QString::fromUtf8(col->name);
        mdb_bind_column(def.get(), c + 1, values[c].data(), &lengths[c]);
    }
    mdb_rewind_table(def.get());
    while (mdb_fetch_row(def.get())) {
        if (read.records.size() >= MaxAccessRows)
            return accessFail(error, QStringLiteral("\"%1\" has more rows than can be imported").arg(table));
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::fromUtf8(values[c].data(), qBound(0, lengths[c], MDB_BIND_SIZE));
        read.records << row;
    }
    out = read;
    return true;
}

}  // namespace AccessTable
