#pragma once
// Result codes of the uploads. 0 or more is success; every negative code is a failure. The server's own final
// statuses (-1 to -4, -100 to -103, -1000) are passed on as they come.
namespace UploadCode {
constexpr int NothingToSend = -101;      // the file service had nothing to take
constexpr int XmlUploadFailed = -999;    // a row of the XML upload failed
constexpr int NotStored = -1000;         // the server could not store the data / a dictionary not stored
constexpr int TransferBroken = -1001;    // the chunked upload broke on an exception
// Ends on which the upload stops before any result of the server (reported so that no caller waits for good).
constexpr int ServerClockUnreadable = -1002;
constexpr int LocalClockAhead = -1003;
constexpr int FileMissing = -1004;
constexpr int IndexRefused = -1005;
constexpr int AnswerWithoutPairs = -1006;
constexpr int TimeLimitExceeded = -1007;
constexpr int SelectionFailed = -1008;  // the rows of the XML upload could not be read
constexpr int CheckKindsUnreadable = -1009;  // the check-kind document could not be fetched or read
constexpr int CertificateRefused = -1010;    // the server's certificate was refused (https): nothing was sent
}  // namespace UploadCode
