#pragma once
// The sample registration sheet ("样品登记表"): a range of sample numbers printed seven samples to a record. The
// dialog offers the seven numbers after the last one printed, kept as [SampleReg] LastNo.
#include <QDate>
#include <QString>

namespace SampleRegSheet {

constexpr int SamplesPerRecord = 7;

struct Range {
    QString begin, end;
};

// The stored last number; two-digit year + "0000" when none is stored.
QString LastNo(const QDate &today);
bool StoreLastNo(const QString &number);
// A last number of more than four characters ending in four digits gives lead + (serial + 1) and lead +
// (serial + 7), serials written with at least four digits; any other gives two empty numbers.
Range NumbersAfter(const QString &lastNo);

}  // namespace SampleRegSheet
