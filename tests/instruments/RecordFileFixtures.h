#pragma once
// Small record files of the testers, made byte by byte as their layouts describe: ".gdy", NCY-01/PCC ".dat"
// records and multi-channel day-file lines.
#include "foundation/text/Gbk.h"
#include "instruments/RecordFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace RecordFileFixtures {

// ---- .gdy ----

struct GdyItem {
    quint32 item;
    QString result;
    quint32 hours;
};

inline QByteArray gdyString(const QString &text)
{
    const QByteArray bytes = Gbk::encode(text);
    return char(bytes.size()) + bytes;
}

inline QByteArray le(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
    return out;
}

inline QByteArray gdyFile(const QString &sample, const QList<GdyItem> &items, int declared = -1)
{
    QByteArray f = gdyString("二部") + gdyString("x") + gdyString("城东市场") + gdyString("") + gdyString(sample);
    f += le(483000, 4) + le(declared < 0 ? items.size() : declared, 2) + QByteArray(14, '\x7f');
    for (const GdyItem &i : items)
        f += le(0xAABBCCDD, 4) + le(i.item, 4) + QByteArray(8, 1) + gdyString(i.result) + QByteArray(8, 2) +
             le(i.hours, 4) + gdyString("备注") + le(7, 2);
    return f;
}

// ---- .dat ----

struct NcyFields {
    QByteArray card = "12345678", name = Gbk::encode("张三摊位"), variety = Gbk::encode("白菜");
    quint16 quantity = 300;
    QByteArray origin = Gbk::encode("本地"), result = "35.5%", inspector = Gbk::encode("李四");
    quint8 a = 22, b = 10;
    quint16 w = 57813;
    QByteArray remark = "ok";
    bool varietyFlag = true;
};

inline QByteArray ncyRecord(const NcyFields &f)
{
    QByteArray r(NcyDatFile::RecordSize, '\0');
    const auto put = [&](int p, const QByteArray &t) {
        r[p + 2] = char(t.size());
        r.replace(p + 4, t.size(), t);
    };
    int p = 0;
    put(p, f.card);
    p = int(f.card.size()) + 4;
    put(p, f.name);
    const int q = p + int(f.name.size()) + 4;
    r[q] = f.varietyFlag ? 'V' : '\0';
    p = f.varietyFlag ? q + 6 : q + 4;
    put(p, f.variety);
    p += int(f.variety.size()) + 4;
    r[p] = char(f.quantity & 0xFF);
    r[p + 1] = char(f.quantity >> 8);
    p += 2;
    put(p, f.origin);
    p += int(f.origin.size()) + 4;
    put(p, f.result);
    p += int(f.result.size()) + 4;
    put(p, f.inspector);
    p += int(f.inspector.size()) + 4;
    r[p + 3] = char(f.a);
    r[p + 4] = char(f.b);
    r[p + 5] = char(f.w & 0xFF);
    r[p + 6] = char(f.w >> 8);
    p += 8;
    put(p, f.remark);
    return r;
}

// ---- day files ----

// A line whose cut text has the rate in columns 1-4, "%" in 5, the date in 20-27, the time in 29-36 and the channel
// in 48-50; the tester writes a few bytes before the rate and two after the fields.
inline QByteArray dayLine(const QByteArray &rate, const QByteArray &year, const QByteArray &time, const QByteArray &channel)
{
    QByteArray kept = rate + '%' + QByteArray(14, '.') + year + "1214 " + time + QByteArray(11, '.') + channel +
                      QByteArray(3, '.');
    return QByteArray("R%:") + kept + "\x01\x02";
}

}  // namespace RecordFileFixtures
