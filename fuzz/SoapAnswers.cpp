// The web services' SOAP answers: the envelope read under its bounds for one of the operations the clients call,
// then the result read in every way a caller reads one (text, number, truth value, base64 bytes, arrays and
// tables), and the texts that callers interpret further (the upload's state answer, the check-task list, the
// upload's success mark).
//
// Input: byte 0 chooses the operation; the rest is the HTTP body.
#include "exchange/DataTransThread.h"
#include "exchange/DownTaskThread.h"
#include "exchange/DrTServiceSoap.h"
#include "exchange/SoapClient.h"
#include "fuzz/FuzzInput.h"

namespace soap_answers {

// The operations of the file service and the upload service.
const char *const Operations[] = {
    "HelloWorld", "DrTCheckUpLoad", "GetFileIndex", "GetFileIndex2", "GetFileData", "CheckOutFile",
    "CheckOutFile1", "CheckOutFile2", "ModifyPassword", "ExportNORVEXBaseData", "ExportNORVEXBaseData1",
    "ExportCheckKindData", "GetStdLibSqlFile", "GetWebSite", "GetMessages", "ValidateUser", "GetMarketInfoByFarmID",
    "CanDeleteClientData", "GetServerDateTime", "GetSourceCorpByFarmID", "GetSourceFarmers", "UpdateUnitAndFarmer",
    "GetFarmsName", "GetCheckTask", "GetSampleTask", "GetSampleTaskSuccess", "ImportCheckData",
};

// Each reading on its own: a refusal of one says nothing of the others.
template <typename F> void reading(F &&read)
{
    try {
        read();
    } catch (const AppError &) {
        // refused, as the caller's thread would report it
    }
}

}  // namespace soap_answers

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace soap_answers;
    if (size < 1)
        return 0;
    const QString operation = QString::fromLatin1(Operations[data[0] % std::size(Operations)]);
    SoapValue result;
    try {
        result = SoapClient::readAnswer(FuzzInput::bytes(data + 1, size - 1), operation);
    } catch (const SoapError &) {
        return 0;
    }
    reading([&] { result.toInt(); });
    reading([&] { result.toBool(); });
    reading([&] { result.toBytes(); });
    reading([&] { result.toIntArray(); });
    reading([&] { result.toIntTable(); });
    reading([&] { result.toStringTable(); });
    reading([&] { TDownTaskThread::ReadAnswer(result.toStringArray()); });
    reading([&] { DataTransThread::ReadStateAnswer(result.toString()); });
    DrTServiceSoap::IsSuccess(result.toString());
    return 0;
}
