#include "exchange/UploadPackage.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/BulkStatement.h"
#include "platform/DurableFile.h"
#include "platform/WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace {


struct Column {
    const char *expr;  // as selected
    bool date = false;
    // The upload date: the package carries the time it was made, never the stored one, so that a row's stored
    // upload time changes only with its sent mark, once a server took it.
    bool packedAt = false;
};

struct Format {
    const char *tag;
    const char *from;
    std::vector<Column> columns;
    std::vector<Column> items;  // empty: no item section
    bool checkFilledIn = false;
};

// Pesticide results: the 27 columns with the place, species, little kind and user joined in.
const Column PesticideColumns[] = {
    {"T_VRESULT.VRESULTID AS VRESULTID"},
    {"T_VRESULT.CHECKUNIT AS CHECKUNIT"},
    {"T_PRODUCEPLACE.ProducePlace AS ProducePlace"},
    {"T_SPECIALS.Specials AS Specials"},
    {"T_LittleKind.LittleKind AS LittleKind"},
    {"T_USERINFO.UserName AS UserName"},
    {"T_VRESULT.RATE AS RATE"},
    {"T_VRESULT.TIMEDO AS TIMEDO", true},
    {"T_VRESULT.UPLOADDATE AS UPLOADDATE", true, true},
    {"T_VRESULT.PRODUCER AS PRODUCER"},
    {"T_VRESULT.PRODUCEDATE AS PRODUCEDATE", true},
    {"T_VRESULT.BARCODE AS BARCODE"},
    {"T_VRESULT.COMPANY AS COMPANY"},
    {"T_VRESULT.PROVIDERTYPE AS PROVIDERTYPE"},
    {"T_VRESULT.ICTNames AS ICTNames"},
    {"T_VRESULT.SONGJIANDATE AS SONGJIANDATE", true},
    {"T_VRESULT.SONGJIANBASENUM AS SONGJIANBASENUM"},
    {"T_VRESULT.UseUnitID AS UseUnitID"},
    {"T_VRESULT.Descript AS Descript"},
    {"T_VRESULT.RecheckNo AS RecheckNo"},
    {"T_VRESULT.SampleNo AS SampleNo"},
    {"T_VRESULT.VResultGUID AS VResultGUID"},
    {"T_VRESULT.DealWithResult AS DealWithResult"},
    {"T_VRESULT.DealWithAmount AS DealWithAmount"},
    {"T_VRESULT.DealWithUnitID AS DealWithUnitID"},
    {"T_VRESULT.InspectedCompanyNo AS InspectedCompanyNo"},
    {"T_VRESULT.InspectedAddr AS InspectedAddr"},
};
const char PesticideFrom[] =
    "(((T_VRESULT LEFT JOIN T_PRODUCEPLACE ON T_VRESULT.ProducePlaceID = T_PRODUCEPLACE.ProducePlaceID) "
    "LEFT JOIN T_SPECIALS ON T_VRESULT.SpecialsID = T_SPECIALS.SpecialsID) "
    "LEFT JOIN T_LittleKind ON T_SPECIALS.LittleKindID = T_LittleKind.LittleKindID) "
    "LEFT JOIN T_USERINFO ON T_VRESULT.UserID = T_USERINFO.UserID";

using Columns = std::vector<Column>;

Columns joined(Columns a, const Columns &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Other rapid methods and clenbuterol; the microplate format adds two columns at the end.
const Columns OthersColumns{
    {"FoodCheckID"}, {"FarmID"}, {"GreatKind"}, {"LittleKind"}, {"SampleName"}, {"CheckUser"},
    {"CheckDate", true}, {"UploadDate", true, true}, {"HabitatName"}, {"Producer"}, {"ProduceDate", true},
    {"Company"}, {"CompanyProperty"}, {"Remark"}, {"SONGJIANDATE", true}, {"SONGJIANBASENUM"}, {"RecheckNo"},
    {"SampleAdress"}, {"InspectedCompanyNo"}, {"InspectedAddr"}, {"DealWithResult"}, {"CheckMethod"},
    {"VerdictID"}, {"TaskSource"}, {"EarCode"}, {"CheckCardNo"}, {"DealWithAmount"}, {"DealWithUnitID"},
    {"IsCheckMeat"}, {"UseUnitID"}, {"HabitType"}, {"BatchNo"},
};
const Columns MBYColumns = joined(OthersColumns, {{"SampleType"}, {"BillNo"}});

const Columns GCColumns{
    {"FoodCheckID"}, {"FarmID"}, {"GreatKind"}, {"LittleKind"}, {"SampleName"}, {"CheckUser"},
    {"CheckDate", true}, {"UploadDate", true, true}, {"HabitatName"}, {"Producer"}, {"ProduceDate", true},
    {"Company"}, {"CompanyProperty"}, {"Remark"}, {"SONGJIANDATE", true}, {"SONGJIANBASENUM"}, {"BillNo"},
    {"Model"}, {"CheckClass"}, {"Lable"}, {"SampleGrade"}, {"SampleState"}, {"SampleAdress"},
    {"SampleAmount"}, {"StartCheckDate", true}, {"Environment"}, {"CheckProject"}, {"Pursuant"},
    {"Instrument"}, {"CheckVerdict"}, {"Ratifier"}, {"Assessor"}, {"weave"}, {"CheckType"}, {"RecheckNo"},
    {"VerdictID"}, {"TaskSource"}, {"HabitType"},
};

const Columns DailyColumns{
    {"StatDailyID"}, {"CheckUnitID"}, {"GreatKind"}, {"LittleKind"}, {"SampleName"}, {"VerdictID"},
    {"Amount"}, {"UseUnitID"}, {"CheckDate", true}, {"Result"}, {"CheckUser"}, {"Source"},
};

const Columns OthersItems{
    {"FoodCheckItemID"}, {"FoodCheckID"}, {"VerdictID"}, {"CheckProject"}, {"CheckStandard"},
    {"StandardValue"}, {"ResultValue"}, {"Unit"}, {"Remark"},
};
const Columns GCItems = joined(OthersItems, {{"CheckProjectType"}});
const Columns MBYItems = joined(OthersItems, {{"Reagent"}, {"RgtPoduce"}, {"RgtBatch"}, {"StandardA"}, {"Dilute"},
                                              {"SampleA"}, {"FK"}, {"FZ"}, {"CheckKindNo"}, {"DiseaseID"}});

const Columns PesticideColumnList(std::begin(PesticideColumns), std::end(PesticideColumns));

const Format Pesticide{"v2010_1", PesticideFrom, PesticideColumnList, {}};
const Format Others{"v2010_uc1", "T_FoodCheck", OthersColumns, OthersItems, true};
const Format GC{"v2010_gc1", "T_FoodCheck", GCColumns, GCItems};
const Format Daily{"v1DayReport", "T_StatDaily", DailyColumns, {}};
const Format MBY{"v1MBYCheck", "T_FoodCheck", MBYColumns, MBYItems, true};

// What a date column holds for no date.
constexpr char ZeroDateText[] = "1899-12-30 00:00:00";
const QString ZeroDate = QLatin1String(ZeroDateText);

QString selectOf(const std::vector<Column> & columns, const QString &from)
{
    QStringList exprs;
    exprs.reserve(int(columns.size()));
    for (const Column &c : columns)
        exprs << QLatin1String(c.expr);
    return QStringLiteral("SELECT ") + exprs.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
}

// A package file being written: owner-only, buffered, flushed in large blocks.
class PackageFile
{
public:
    explicit PackageFile(const QString &fileName)
        : file_(fileName)
    {
        // The file carries the station password: owner-only from its creation (a file that was there already
        // is narrowed before anything is written into it).
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate, PrivateFile::OwnerOnly))
            throw AppError(QStringLiteral("不能创建上传文件 %1：%2").arg(fileName, file_.errorString()));
        file_.setPermissions(PrivateFile::OwnerOnly);
        buffer_.reserve(1 << 20);
    }
    ~PackageFile()
    {
        try {
            flush();
        } catch (...) {
        }
    }
    void line(QByteArrayView bytes)
    {
        buffer_ += bytes;
        buffer_ += "\r\n";
        if (buffer_.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        if (buffer_.isEmpty())
            return;
        const bool whole = file_.write(buffer_) == buffer_.size();
        buffer_.resize(0);  // its room is kept for the next block
        if (!whole)
            throw AppError(QStringLiteral("写上传文件 %1 失败：%2").arg(file_.fileName(), file_.errorString()));
    }
    // The package is on the disk, under its name, before anything sends it or reports it.
    void close()
    {
        flush();
        QString error;
        if (!file_.flush() || !DurableFile::SyncHandle(file_.handle(), &error))
            throw AppError(QStringLiteral("写上传文件 %1 失败：%2").arg(file_.fileName(), error));
        file_.close();
        if (!DurableFile::SyncFolder(QFileInfo(file_.fileName()).absolutePath(), &error))
            throw AppError(QStringLiteral("写上传文件 %1 失败：%2").arg(file_.fileName(), error));
    }

private:
    QFile file_;
    QByteArray buffer_;
};

// A text value as CleanText() leaves it, in GBK, from its UTF-8: CR, LF and 0x14 are single bytes there, never part
// of a longer character.
void appendClean(std::string &line, QByteArrayView utf8, Gbk::Encoder &gbk, std::string &cleaned)
{
    const auto kept = [](char c) { return c != '\r' && c != '\n' && c != UploadPackage::Separator; };
    if (std::all_of(utf8.begin(), utf8.end(), kept)) {
        gbk.appendUtf8(line, std::string_view(utf8.data(), size_t(utf8.size())));
        return;
    }
    cleaned.clear();
    for (const char c : utf8)
        if (kept(c))
            cleaned += c;
    gbk.appendUtf8(line, cleaned);
}

// One line of a package: the values as ValueText() writes them, separated by 0x14, in GBK. Texts, whole and real
// numbers, NULL and stored date-times go from SQLite's UTF-8 straight into the line, without a text object of their
// own (a package holds every unsent row); any other value goes through ValueText(). 0x14 and ASCII are the same
// bytes in GBK.
void recordLine(std::string &line, const BulkStatement &query, const std::vector<Column> &columns, Gbk::Encoder &gbk,
                std::string &cleaned, const std::string &packedAt)
{
    line.clear();
    char number[32];
    for (int i = 0; i < int(columns.size()); ++i) {
        if (i > 0)
            line += UploadPackage::Separator;
        if (i > 0 && columns[size_t(i)].packedAt) {
            line += packedAt;
            continue;
        }
        // The first column is always written in its plain form.
        const bool date = i > 0 && columns[size_t(i)].date;
        switch (query.type(i)) {
        case BulkStatement::Type::Null:
            if (date)
                line += ZeroDateText;
            continue;
        case BulkStatement::Type::Text:
            if (!date) {
                appendClean(line, query.utf8(i), gbk, cleaned);
                continue;
            }
            if (const QByteArrayView text = query.utf8(i); DateText::IsStoredDateTime(text)) {
                line.append(text.data(), size_t(text.size()));
                continue;
            }
            break;
        case BulkStatement::Type::Integer:
            if (!date) {
                const auto [end, ec] = std::to_chars(number, number + sizeof number, query.integer(i));
                line.append(number, size_t(end - number));
                continue;
            }
            break;
        case BulkStatement::Type::Real:
            if (!date) {
                line += NumberText::generalAscii(query.real(i));
                continue;
            }
            break;
        case BulkStatement::Type::Blob:
            break;
        }
        line += gbk(UploadPackage::ValueText(query.value(i), date)).toStdString();
    }
}

// The rows of a package's statement, read through SQLite directly: a package holds every unsent row, and reading
// them through QSqlQuery cost more than writing the file.
void open(BulkStatement &query, const QVariantList &params)
{
    if (!query.isValid() || !query.exec(params))
        throw AppError(QStringLiteral("读取上传数据失败：") + query.lastError().text());
}

QSqlDatabase packageConnection()
{
    return dmPublic ? dmPublic->Database() : QSqlDatabase::database(QStringLiteral("adoConn"));
}

// The placeholder texts of records stored straight from an instrument and not yet completed by the user.
bool filledIn(const BulkStatement &query)
{
    return !query.value(2).toString().contains(QStringLiteral("食品大类")) &&
           !query.value(3).toString().contains(QStringLiteral("食品小类")) &&
           !query.value(4).toString().contains(QStringLiteral("通道"));
}

PackageResult write(const Format &format, const QString &stationID, const QString &stationPassword,
                    const QString &fileName, const QString &whereClause, const QVariantList &params)
{
    PackageResult result;
    PackageFile file(fileName);
    Gbk::Encoder gbk;
    const std::string packedAt = DateText::Format(Clock::now()).toStdString();
    std::string line, cleaned;  // the line being made and a cleaned value, their room kept from line to line
    file.line(QByteArray("\x14\x13\x12"));
    file.line(gbk(stationID) + UploadPackage::Separator + gbk(stationPassword));
    file.line(QByteArray(format.tag));

    {
        BulkStatement query(packageConnection(),
                            selectOf(format.columns, QLatin1String(format.from)) + QLatin1Char(' ') + whereClause);
        open(query, params);
        while (query.next()) {
            if (format.checkFilledIn && !filledIn(query)) {
                if (!MyApp::AskYesNo(QStringLiteral("您上传的数据中食品大类小类和样品名称中至少有一项没有正确填写,"
                                                    "您要继续上传数据吗?"))) {
                    result.result = 0;
                    file.close();
                    return result;
                }
                MyApp::ShowWarning(QStringLiteral("本条数据将不会上传,单击确定继续下一条数据!"));
                ++result.skipped;
                continue;
            }
            recordLine(line, query, format.columns, gbk, cleaned, packedAt);
            file.line(QByteArrayView(line.data(), qsizetype(line.size())));
            result.packedKeys << query.value(0).toString();
            WorkProgress::Advance();
        }
        if (query.lastError().isValid())
            throw AppError(QStringLiteral("读取上传数据失败：") + query.lastError().text());
    }

    if (!format.items.empty()) {
        // Items of a record left out stay out with it.
        QSet<QString> packed;
        if (result.skipped > 0)
            for (const QString &key : std::as_const(result.packedKeys))
                packed.insert(key.toLower());
        file.line(QByteArrayLiteral("[Items]"));
        BulkStatement query(packageConnection(),
                            selectOf(format.items, QStringLiteral("T_FoodCheckItem")) +
                                QStringLiteral(" WHERE FoodCheckID IN (SELECT FoodCheckID FROM T_FoodCheck ") +
                                whereClause + QLatin1Char(')'));
        open(query, params);
        while (query.next()) {
            if (result.skipped > 0 && !packed.contains(query.value(1).toString().toLower()))
                continue;
            recordLine(line, query, format.items, gbk, cleaned, packedAt);
            file.line(QByteArrayView(line.data(), qsizetype(line.size())));
        }
        if (query.lastError().isValid())
            throw AppError(QStringLiteral("读取上传数据失败：") + query.lastError().text());
    }
    file.close();
    return result;
}

}  // namespace

namespace UploadPackage {

QString NewPackagePath()
{
    const QString folder = MyApp::AppPath() + QStringLiteral("datatrans");
    DurableFile::MakeFolder(folder);
    QFile::setPermissions(folder, PrivateFile::OwnerOnly | QFileDevice::ExeOwner);
    // Two packages can be made within one millisecond (a batch writes them back to back): a taken name moves on
    // to the next millisecond's, and the name is reserved by creating the file empty.
    QDateTime stamp = Clock::now();
    for (int attempt = 0;; ++attempt) {
        const QString path = folder + QStringLiteral("/UDF") + stamp.toString(QStringLiteral("yyMMddhhmmsszzz")) +
                             QStringLiteral(".txt");
        if (PrivateFile::CreateEmpty(path))
            return path;
        if (!QFile::exists(path) || attempt >= 100000)
            throw AppError(QStringLiteral("不能创建上传文件 %1").arg(path));
        stamp = stamp.addMSecs(1);
    }
}

void ReportFailure(const std::exception &e)
{
    MyApp::ShowError(QStringLiteral("上传失败，请检查系统设置！"));
    Mylog::WriteQuietly(ErrorText(e), QStringLiteral("DataNetSendError"));
}

QString CleanText(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char(Separator)))
        return text;
    QString out = text;
    out.remove(QStringLiteral("\r\n"));
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char(Separator));
    return out;
}

QString ValueText(const QVariant &value, bool dateTime)
{
    if (dateTime) {
        const QString text = value.toString();
        if (value.isNull() || text.trimmed().isEmpty())
            return ZeroDate;
        // The stored forms need no parsing.
        if (DateText::IsStoredDateTime(text))
            return text;
        if (const auto moment = DateText::Parse(text))
            return DateText::Format(*moment);
        return CleanText(value.toString());
    }
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::general(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return CleanText(value.toString());
    }
}

QString PesticideSelect(const QStringList &extra)
{
    Columns columns = PesticideColumnList;
    QList<QByteArray> kept;  // the expressions must outlive the statement text
    for (const QString &e : extra)
        kept << e.toUtf8();
    for (const QByteArray &e : kept)
        columns.push_back({e.constData()});
    return selectOf(columns, QLatin1String(::PesticideFrom));
}

QString PesticideFrom()
{
    return QLatin1String(::PesticideFrom);
}

bool PesticideColumnIsDate(int index)
{
    return index > 0 && index < int(std::size(PesticideColumns)) && PesticideColumns[index].date;
}

QStringList PesticideColumnNames(const QStringList &extra)
{
    QStringList names;
    for (const Column &c : PesticideColumns) {
        const QString expr = QLatin1String(c.expr);
        names << expr.mid(expr.lastIndexOf(QLatin1Char(' ')) + 1);
    }
    for (const QString &e : extra)
        names << e.mid(e.lastIndexOf(QLatin1Char(' ')) + 1).section(QLatin1Char('.'), -1);
    return names;
}

}  // namespace UploadPackage

PackageResult WritePesticidePackage(const QString &stationID, const QString &stationPassword,
                                    const QString &fileName, const QString &whereClause, const QVariantList &params)
{
    return write(Pesticide, stationID, stationPassword, fileName, whereClause, params);
}

PackageResult WriteOthersPackage(const QString &stationID, const QString &stationPassword, const QString &fileName,
                                 const QString &whereClause, const QVariantList &params)
{
    return write(Others, stationID, stationPassword, fileName, whereClause, params);
}

PackageResult WriteGCPackage(const QString &stationID, const QString &stationPassword, const QString &fileName,
                             const QString &whereClause, const QVariantList &params)
{
    return write(GC, stationID, stationPassword, fileName, whereClause, params);
}

PackageResult WriteDailyReportPackage(const QString &stationID, const QString &stationPassword,
                                      const QString &fileName, const QString &whereClause,
                                      const QVariantList &params)
{
    return write(Daily, stationID, stationPassword, fileName, whereClause, params);
}

PackageResult WriteMBYPackage(const QString &stationID, const QString &stationPassword, const QString &fileName,
                              const QString &whereClause, const QVariantList &params)
{
    return write(MBY, stationID, stationPassword, fileName, whereClause, params);
}
