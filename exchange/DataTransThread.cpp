/*
 * Uploads one package file to the file service in chips on a worker thread that deletes itself
 * when it finishes. run resolves the endpoint and refuses to go on when the local clock is ahead
 * of the server's. transfer then announces the chip table, sends whatever chips each state answer
 * asks for and asks again, until a final status arrives. Every outcome ends in endWith or
 * reportStatus, which post the result handlers, and any message box, to the main thread. ChipsDone
 * and ChipsTotal are updated on the worker as chips go out.
 */
#include "exchange/DataTransThread.h"

#include "exchange/FileServiceSoap.h"
#include "exchange/MainThread.h"
#include "exchange/ServiceDescription.h"
#include "exchange/ServiceSettings.h"
#include "exchange/UploadCodes.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>

namespace {

const QString TransLogCategory = QStringLiteral("TransExecuteError");

// The system's date-time text: its short date and its long time (without a time-zone name).
QString systemDateTimeText(const QDateTime &moment)
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The letter 't' is removed so the time-zone name is left out. trimmed then drops the blank it
    // leaves behind.
    timeFormat.remove(QLatin1Char('t'));
    return moment.toString(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat.trimmed());
}

}  // namespace

DataTransThread::DataTransThread(QObject *parent)
    : QThread(parent)
{
    // Instances is raised here and lowered in the destructor. The deleteLater connection frees the
    // object once run has returned.
    ++Instances;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // The settings are read on the constructing thread, not inside run.
    fileNamespace_ = ServiceSettings::FileServiceNamespace();
    requestTimeoutMs_ = ServiceSettings::RequestTimeoutMs();
}

DataTransThread::~DataTransThread()
{
    --Instances;
}

void DataTransThread::SetServer(int n)
{
    // n counts servers from 1, while FileServiceURL counts them from 0.
    SetServiceAddress(MyApp::FileServiceURL(n - 1));
}

void DataTransThread::SetServiceAddress(const QString &descriptionUrl)
{
    serviceAddress_ = QUrl(descriptionUrl);
}

void DataTransThread::SetFileName(const QString &path)
{
    // For "/tmp/ab.cd.zip", the extension is "zip" and the guid is "ab.cd", the name up to the
    // last dot.
    fileName_ = path;
    const QFileInfo info(path);
    fileExtension_ = info.suffix();
    fileGuid_ = info.completeBaseName();
}

QString DataTransThread::ChipTable(qint64 size)
{
    QString table;
    const int count = ChipCount(size);
    for (int i = 0; i < count; ++i) {
        // The last chip takes what is left. If ChipCount gives 3 for a file of 2*ChipSize+10
        // bytes, the table reads "0,ChipSize,1,ChipSize,2,10,".
        const qint64 chip = qMin<qint64>(ChipSize, size - qint64(i) * ChipSize);
        table += QString::number(i) + QLatin1Char(',') + QString::number(chip) + QLatin1Char(',');
    }
    return table;
}

DataTransThread::StateAnswer DataTransThread::ReadStateAnswer(const QString &answer)
{
    StateAnswer state;
    QStringList pieces = answer.split(QLatin1Char(','));
    pieces.removeLast();  // what follows the last comma belongs to no number
    // With fewer than two numbers, the state is returned as default-constructed.
    if (pieces.size() < 2)
        return state;
    QVector<int> numbers;
    for (const QString &p : pieces) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        if (!ok)
            throw AppError(QStringLiteral("文件状态无法识别：") + answer.left(80));
        numbers.append(n);
    }
    // An odd trailing number is ignored. One pair means a final status in its first number. For
    // "5,2,0,1000,3,500," the first pair is skipped and chips (0,1000) and (3,500) are wanted.
    const int pairs = int(numbers.size() / 2);
    if (pairs == 1) {
        state.kind = StateAnswer::Kind::Final;
        state.status = numbers[0];
        return state;
    }
    state.kind = StateAnswer::Kind::Chips;
    for (int i = 1; i < pairs; ++i)
        state.chips.append({numbers[2 * i], numbers[2 * i + 1]});
    return state;
}

QString DataTransThread::StatusMessage(int status)
{
    switch (status) {
    case -1000: return QStringLiteral("服务器端数据插入失败！");
    case -103: return QStringLiteral("文件版本不匹配！");
    case -102: return QStringLiteral("用户权限认证失败！");
    case -101: return QStringLiteral("没有检测数据发送！");
    case -100: return QStringLiteral("文件格式无效！");
    case -4: return QStringLiteral("无效的公司标识号！");
    case -3: return QStringLiteral("校验失败！");
    case -2: return QStringLiteral("没有创建索引文件！");
    case -1: return QStringLiteral("文件索引表没有数据！");
    // Unknown codes give an empty text, which reportStatus treats as the case without a known
    // message.
    default: return {};
    }
}

QString DataTransThread::ClockWarning(const QDateTime &local, const QDateTime &server)
{
    const QString l = systemDateTimeText(local);
    const QString s = systemDateTimeText(server);
    const QString lfcr = QStringLiteral("\n\r");
    return QStringLiteral("本机的时间(") + l + QStringLiteral(")不能快于了服务器时间(") + s + QStringLiteral(")，") +
           lfcr + QStringLiteral("本地") + s +
           QStringLiteral("以后所作的检测数据将不能上传成功，请准确调整本机时间，") + lfcr +
           QStringLiteral("并在确认上传检测数据的检测时间都不晚于本地时间以后再上传");
}

void DataTransThread::endWith(int code, const QString &message, const QString &logText, bool error)
{
    if (!logText.isEmpty())
        Mylog::WriteQuietly(logText, TransLogCategory);
    // The handlers are copied into the posted lambda because the thread object may be deleted
    // before it runs. onResult runs first, then the keyed handler, then the box, as an error or a
    // warning.
    MainThread::post([onResult = onResult_, onKeyed = onKeyedResult_, key = resultKey_, code, message, error] {
        if (onResult)
            onResult(code);
        if (onKeyed)
            onKeyed(code, key);
        if (message.isEmpty())
            return;
        if (error)
            MyApp::ShowError(message);
        else
            MyApp::ShowWarning(message);
    });
}

void DataTransThread::reportStatus(int status)
{
    const QString message = StatusMessage(status);
    // A negative status with a known text is shown as information when it is -101 and as an error
    // otherwise. A negative status with no known text goes through endWith with a generic message
    // and a log line.
    if (status < 0) {
        if (message.isEmpty()) {
            endWith(status, QStringLiteral("文件上传失败，服务器返回状态 %1！").arg(status),
                    QStringLiteral("%1: the server ended the upload with status %2").arg(fileGuid_).arg(status));
            return;
        }
        MainThread::post([onResult = onResult_, onKeyed = onKeyedResult_, key = resultKey_, status, message] {
            if (onResult)
                onResult(status);
            if (onKeyed)
                onKeyed(status, key);
            if (status == -101)
                MyApp::ShowInfo(message);
            else
                MyApp::ShowError(message);
        });
        return;
    }
    MainThread::post([onResult = onResult_, onKeyed = onKeyedResult_, key = resultKey_, guid = fileGuid_, status] {
        // A non-negative status stores "T" under the file's guid in the DataTrans section, on the
        // main thread and before the handlers run.
        MyReg::WriteString(QStringLiteral("DataTrans"), guid, false, QStringLiteral("T"));
        if (onResult)
            onResult(status);
        if (onKeyed)
            onKeyed(status, key);
    });
}

void DataTransThread::run()
{
    QNetworkAccessManager network;
    QUrl endpoint;

    // The server's clock first: data tested after the server's present moment would be refused.
    const QDateTime local = Clock::now();
    QString serverText;
    try {
        // The endpoint is resolved from the service description. The same network manager serves
        // the clock request and the transfer.
        endpoint = ServiceDescription::ResolveEndpoint(&network, serviceAddress_, QStringLiteral("FileService"),
                                                       QStringLiteral("FileServiceSoap"), requestTimeoutMs_);
        serverText = FileServiceSoap(endpoint, &network, requestTimeoutMs_, fileNamespace_).GetServerDateTime();
    } catch (const std::exception &e) {
        if (!endOnRefusedCertificate(e))
            endWith(UploadCode::ServerClockUnreadable, QStringLiteral("无法取得服务器时间，请检查服务器地址和网络连接！"),
                    QStringLiteral("GetServerDateTime: ") + QString::fromUtf8(e.what()));
        return;
    }
    const auto server = DateText::Parse(serverText);
    if (!server) {
        endWith(UploadCode::ServerClockUnreadable, QStringLiteral("无法识别服务器时间（%1）！").arg(serverText.left(40)),
                QStringLiteral("GetServerDateTime answered ") + serverText.left(80));
        return;
    }
    // The two moments are compared as DateText text. Anything ahead ends the run with a warning
    // rather than an error.
    if (DateText::Format(local) > DateText::Format(*server)) {
        endWith(UploadCode::LocalClockAhead, ClockWarning(local, *server),
                QStringLiteral("local clock %1 ahead of the server's %2")
                    .arg(DateText::Format(local), DateText::Format(*server)),
                false);
        return;
    }

    try {
        transfer(endpoint, network);
    } catch (const std::exception &e) {
        // A refused certificate gets its own code and message. Every other exception, including a
        // failed open or an out-of-file chip request, ends as TransferBroken.
        if (!endOnRefusedCertificate(e))
            endWith(UploadCode::TransferBroken, QStringLiteral("错误连接到服务器，请重新设置有效的服务器地址！"),
                    QString::fromUtf8(e.what()));
    }
}

bool DataTransThread::endOnRefusedCertificate(const std::exception &e)
{
    const SoapError *refused = RefusedCertificate(e);
    if (!refused)
        return false;
    // The operator is told why in Chinese; the log keeps the library's own words.
    endWith(UploadCode::CertificateRefused, refused->message(), refused->libraryText());
    return true;
}

void DataTransThread::transfer(const QUrl &endpoint, QNetworkAccessManager &network)
{
    // A fresh FileServiceSoap is built for each call, over the same endpoint and network manager.
    auto client = [&] { return FileServiceSoap(endpoint, &network, requestTimeoutMs_, fileNamespace_); };

    QFile file(fileName_);
    if (!file.exists()) {
        endWith(UploadCode::FileMissing, QStringLiteral("要上传的文件不存在：") + fileName_,
                QStringLiteral("file to upload missing: ") + fileName_);
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("%1: %2").arg(fileName_, file.errorString()));
    const qint64 size = file.size();
    const int total = ChipCount(size);
    ChipsTotal = total;

    // The server has to accept the chip table before any state is asked for. Any non-zero answer
    // ends the upload.
    const int indexResult = client().GetFileIndex(fileGuid_, ChipTable(size));
    if (indexResult != 0) {
        endWith(UploadCode::IndexRefused, QStringLiteral("服务器拒绝了上传文件的索引表（%1）！").arg(indexResult),
                QStringLiteral("%1: GetFileIndex answered %2").arg(fileGuid_).arg(indexResult));
        return;
    }

    const qint64 start = Clock::monotonicMs();
    auto ask = [&] {
        return ReadStateAnswer(client().CheckOutFile1(fileGuid_, fileExtension_, QString(), exportType_));
    };
    auto noPairs = [&] {
        endWith(UploadCode::AnswerWithoutPairs, QStringLiteral("服务器返回的文件状态无法识别！"),
                QStringLiteral("%1: CheckOutFile1 answered no pair").arg(fileGuid_));
    };

    // The loop ends only on a final status, an answer without pairs, a thrown error or the time
    // limit.
    StateAnswer state = ask();
    while (true) {
        if (state.kind == StateAnswer::Kind::Final) {
            reportStatus(state.status);
            return;
        }
        if (state.kind == StateAnswer::Kind::NoPairs) {
            noPairs();
            return;
        }
        // Chips the server no longer asks for count as done, so a resumed upload starts its
        // progress part-way.
        int done = total - int(state.chips.size());
        ChipsDone = qMax(done, 0);
        for (const auto &[number, length] : state.chips) {
            // The server names what it wants; it must lie within the announced file.
            const qint64 offset = qint64(number) * ChipSize;
            // A request outside the file stops the upload instead of reading past its end.
            if (number < 0 || number >= total || length < 0 || offset + length > size)
                throw AppError(QStringLiteral("服务器要求的数据块 %1（%2 字节）不在文件之内").arg(number).arg(length));
            QByteArray bytes;
            if (!file.seek(offset) || (bytes = file.read(length)).size() != length)
                throw AppError(QStringLiteral("%1: %2").arg(fileName_, file.errorString()));
            client().GetFileData(fileGuid_, number, bytes);
            ++done;
            ++ChipsDone;
            // After every chip, not every pass: a package sent in one pass would move its bar only at the end.
            if (onProgress_)
                MainThread::post([onProgress = onProgress_, done, total] { onProgress(done, total); });
        }
        state = ask();
        // Final and NoPairs answers are handled at the top of the loop.
        if (state.kind != StateAnswer::Kind::Chips)
            continue;
        // The limit is in seconds, and 0 means none. Because of integer division, a limit of 60
        // stops only once 61000 ms have passed, and only when another pass of chips is asked for.
        if (timeLimit_ != 0 && (Clock::monotonicMs() - start) / 1000 > timeLimit_) {
            endWith(UploadCode::TimeLimitExceeded, QStringLiteral("文件传输超时！"),
                    QStringLiteral("%1: upload took more than %2 seconds").arg(fileGuid_).arg(timeLimit_), false);
            return;
        }
    }
}
