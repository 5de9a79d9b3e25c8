#pragma once
// A microplate reader on a PtyPeer, playing one of the readers from a plate of 96 values given row by row
// (A1..A12, B1..B12, ...), and the encoders of every reader's frames, which the driver tests use as well.
//
// How each reader answers (one frame per answer; nothing else is sent unasked):
//   MK3        every command ending 00 0A gets the acknowledgement "OK" CR LF, except the read "P", which gets
//              the plate text.
//   DNM9602    its link text ("zhuoi", or "cala@" as DNM9602OLD) gets the plate frame once `ignoredReads` reads
//              went unanswered; the release text gets "yes9ok" ("yesbok").
//   HZTM96H    the measure command (08 ...) gets the plate frame; the link command gets nothing.
//   SF510      the read frame gets the reader's request 02 09, the answer to it the request 02 03, and the answer
//              to that (the read mode) the plate frame; stop and shake get nothing.
//   KHBSt360   a measurement text "P(...)" gets the plate text.
//   NORVEXM96  only what the test sends (start, plate, records).
#include "tests/support/PtyPeer.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>

class PlateReaderSim
{
public:
    enum class Reader { MK3, DNM9602, DNM9602OLD, HZTM96H, SF510, KHBSt360, NORVEXM96 };

    PlateReaderSim(PtyPeer &peer, Reader reader);
    ~PlateReaderSim() { peer_.setResponder({}); }

    // Values with three decimals survive every reader's encoding exactly (SF-510: 0 to 1.5).
    void setPlate(const QVector<double> &rowMajor) { plate_ = rowMajor; }
    const QVector<double> &plate() const { return plate_; }
    void setIgnoredReads(int count) { ignoredReads_ = count; }
    // Every command taken, as received (SF-510: the 214-byte frames).
    const QList<QByteArray> &commands() const { return commands_; }
    int platesSent() const { return platesSent_; }
    // The mode the SF-510 reader was told in the last answer to its 02 03 request (-1: none yet).
    int sf510Mode() const { return sf510Mode_; }

    // A plate of distinct values with three decimals, from 0.1 upwards by `step` (row by row).
    static QVector<double> samplePlate(double step = 0.013);
    // The row-major plate in column-major order (A1..H1, A2..H2, ...).
    static QVector<double> columnMajor(const QVector<double> &rowMajor);

    // Encoders.
    static QByteArray mk3PlateText(const QVector<double> &rowMajor);              // 592 bytes
    static QByteArray dnm9602PlateFrame(const QVector<double> &values, const char *head = "yesook");  // 294
    static QByteArray hztm96hPlateFrame(const QVector<double> &rowMajor, bool trailerForm = false);  // 385/386
    static QByteArray khbPlateText(const QVector<double> &rowMajor);              // 716 bytes
    // The reader's frames: a request (02 09 or 02 03 in bytes 2, 3) and the plate (references and raw counts
    // column by column, LE16).
    static QByteArray sf510Frame(uint8_t byte2, uint8_t byte3);
    static QByteArray sf510PlateFrame(const std::array<int, 8> &references, const QVector<int> &rawColumnMajor);
    // The raw counts that give the row-major absorbances against the reference 65520.
    static QVector<int> sf510RawCounts(const QVector<double> &rowMajor);
    // Records of fields joined by ",", each after an "R", ending "\nTRANSFER FINISH"; GBK.
    static QByteArray sf510Records(const QList<QStringList> &records, const QString &head = QStringLiteral("SF-510"));
    static QByteArray norvexPlateFrame(const QVector<double> &values);  // 290
    struct NorvexRecord {
        QString sampleNo, checkProject, checkUnit, checkVerdict, checkValue, checkTime, sampleName;
    };
    static QByteArray norvexRecord(const NorvexRecord &record);  // 83 bytes, GBK

private:
    qsizetype respond(const QByteArray &pending);
    void sendPlate(const QByteArray &frame);

    PtyPeer &peer_;
    Reader reader_;
    QVector<double> plate_;
    int ignoredReads_ = 0;
    int platesSent_ = 0;
    int sf510Mode_ = -1;
    QList<QByteArray> commands_;
};
