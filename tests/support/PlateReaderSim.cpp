/*
 * Builds the byte frames of several microplate readers from a plate of 96 values. Through a
 * responder installed on the PtyPeer, it also answers commands as the chosen reader would. respond
 * receives the unconsumed bytes and returns how many it took: 0 waits for more bytes, and 1 skips
 * a byte that cannot start a command. Every plate written by respond goes through sendPlate, which
 * counts it, and each accepted command is kept in commands_.
 */
#include "tests/support/PlateReaderSim.h"

#include "foundation/text/Gbk.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace {
constexpr int Wells = 96;

int rowMajorIndex(int columnMajorIndex)
{
    // Maps a column-major index to a row-major one: k = 9 is row 9 % 8 = 1 and column 9 / 8 = 1,
    // that is B2, at row-major 13.
    return (columnMajorIndex % 8) * 12 + columnMajorIndex / 8;
}

void requireWells(const QVector<double> &values)
{
    if (values.size() != Wells)
        throw std::invalid_argument("a plate has 96 values");
}

// b0 + (b1 * 128 + b2) / 1000 = value.
void appendTriple(QByteArray &frame, double value)
{
    // For 2.345: 2345 thousandths give b0 = 2, b1 = 345 / 128 = 2 and b2 = 345 % 128 = 89, and 2 +
    // (2 * 128 + 89) / 1000 returns 2.345.
    const long long thousandths = std::llround(value * 1000);
    frame += char(thousandths / 1000);
    frame += char(thousandths % 1000 / 128);
    frame += char(thousandths % 1000 % 128);
}

void putLe16(QByteArray &frame, int at, int value)
{
    // Little-endian: 65520 is written as F0 FF.
    frame[at] = char(value & 0xFF);
    frame[at + 1] = char((value >> 8) & 0xFF);
}

QByteArray withSum(QByteArray frame, int sumAt)
{
    uint8_t sum = 0;
    // The checksum is the sum, modulo 256, of every byte before sumAt.
    for (int i = 0; i < sumAt; ++i)
        sum = uint8_t(sum + uint8_t(frame[i]));
    frame[sumAt] = char(sum);
    return frame;
}

// The text placed at `at`, cut or padded with blanks to `width` bytes.
void place(QByteArray &record, int at, int width, const QString &text)
{
    // The text is cut in bytes, not characters, when its GBK form is longer than width.
    const QByteArray bytes = Gbk::encode(text).leftJustified(width, ' ', true);
    record.replace(at, width, bytes);
}
}  // namespace

PlateReaderSim::PlateReaderSim(PtyPeer &peer, Reader reader)
    : peer_(peer)
    , reader_(reader)
    , plate_(samplePlate())
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

QVector<double> PlateReaderSim::samplePlate(double step)
{
    QVector<double> values(Wells);
    for (int i = 0; i < Wells; ++i)
        values[i] = std::round((0.1 + step * i) * 1000) / 1000;
    return values;
}

QVector<double> PlateReaderSim::columnMajor(const QVector<double> &rowMajor)
{
    requireWells(rowMajor);
    QVector<double> values(Wells);
    for (int k = 0; k < Wells; ++k)
        values[k] = rowMajor[rowMajorIndex(k)];
    return values;
}

QByteArray PlateReaderSim::mk3PlateText(const QVector<double> &rowMajor)
{
    requireWells(rowMajor);
    QByteArray text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 12; ++column)
            text += QByteArray::number(rowMajor[row * 12 + column], 'f', 3) + ' ';
        text += "\r\n";
    }
    // Eight rows of twelve 6-byte "d.ddd " fields plus CR LF give 8 * 74 = 592 bytes. A value
    // outside 0.000 to 9.999 changes a field's width, and with it the size.
    if (text.size() != 592)
        throw std::invalid_argument("MK-3 values are written 0.000 to 9.999");
    return text;
}

QByteArray PlateReaderSim::dnm9602PlateFrame(const QVector<double> &values, const char *head)
{
    requireWells(values);
    QByteArray frame(head);
    for (double value : values)
        appendTriple(frame, value);
    return frame;
}

QByteArray PlateReaderSim::hztm96hPlateFrame(const QVector<double> &rowMajor, bool trailerForm)
{
    requireWells(rowMajor);
    // One head byte (0x55 in the trailer form, else 0x12), then each well as a big-endian 32-bit
    // float in column-major order: 1 + 384 bytes, plus one with the trailer.
    QByteArray frame(1, trailerForm ? char(0x55) : char(0x12));
    for (int k = 0; k < Wells; ++k) {
        const uint32_t bits = std::bit_cast<uint32_t>(float(rowMajor[rowMajorIndex(k)]));
        for (int shift = 24; shift >= 0; shift -= 8)
            frame += char((bits >> shift) & 0xFF);
    }
    if (trailerForm)
        frame += char(0x1E);
    return frame;
}

QByteArray PlateReaderSim::khbPlateText(const QVector<double> &rowMajor)
{
    requireWells(rowMajor);
    // An 84-byte head, then eight lines of 79 bytes. Each line's CR LF sits in the two bytes just
    // before it, so the last line has none. Values are right-justified in 5-byte fields every 6
    // bytes, giving 84 + 632 = 716 bytes.
    QByteArray text(84 + 79 * 8, ' ');
    const QByteArray title("KHB ST-360 READ PLATE");
    text.replace(0, title.size(), title);
    for (int r = 0; r < 8; ++r) {
        const int line = 84 + 79 * r;
        text[line - 2] = '\r';
        text[line - 1] = '\n';
        for (int c = 0; c < 12; ++c)
            text.replace(line + 6 * c, 5, QByteArray::number(rowMajor[r * 12 + c], 'f', 3).rightJustified(5, ' ', true));
    }
    return text;
}

QByteArray PlateReaderSim::sf510Frame(uint8_t byte2, uint8_t byte3)
{
    // Bytes 4 to 211 stay zero here, the checksum goes at 212, and byte 213 stays zero.
    QByteArray frame(214, '\0');
    frame[0] = 0x3D;
    frame[1] = 0x0D;
    frame[2] = char(byte2);
    frame[3] = char(byte3);
    return withSum(frame, 212);
}

QByteArray PlateReaderSim::sf510PlateFrame(const std::array<int, 8> &references, const QVector<int> &rawColumnMajor)
{
    if (rawColumnMajor.size() != Wells)
        throw std::invalid_argument("a plate has 96 values");
    // References fill bytes 4 to 19 and the 96 counts bytes 20 to 211.
    QByteArray frame = sf510Frame(0x02, 0x05);
    for (int m = 0; m < 8; ++m)
        putLe16(frame, 4 + 2 * m, references[m]);
    for (int k = 0; k < Wells; ++k)
        putLe16(frame, 20 + 2 * k, rawColumnMajor[k]);
    // The sum is taken again because sf510Frame summed a frame that was still empty.
    return withSum(frame, 212);
}

QVector<int> PlateReaderSim::sf510RawCounts(const QVector<double> &rowMajor)
{
    requireWells(rowMajor);
    QVector<int> raw(Wells);
    for (int k = 0; k < Wells; ++k)
        raw[k] = int(std::lround(65520 / std::pow(10.0, rowMajor[rowMajorIndex(k)])));
    return raw;
}

QByteArray PlateReaderSim::sf510Records(const QList<QStringList> &records, const QString &head)
{
    QString text = head;
    for (const QStringList &fields : records)
        text += QLatin1Char('R') + fields.join(QLatin1Char(','));
    return Gbk::encode(text + QStringLiteral("\nTRANSFER FINISH"));
}

QByteArray PlateReaderSim::norvexPlateFrame(const QVector<double> &values)
{
    requireWells(values);
    // "ok" plus 96 triples of 3 bytes makes 290 bytes.
    QByteArray frame("ok");
    for (double value : values)
        appendTriple(frame, value);
    return frame;
}

QByteArray PlateReaderSim::norvexRecord(const NorvexRecord &r)
{
    // Fixed offsets, each field blank-padded. Bytes 1 to 3, 47 to 51 and 62 to 71 stay blank.
    QByteArray record(83, ' ');
    record[0] = 'P';
    place(record, 4, 7, r.sampleNo);
    place(record, 11, 20, r.checkProject);
    place(record, 31, 10, r.checkUnit);
    place(record, 41, 1, r.checkVerdict);
    place(record, 42, 5, r.checkValue);
    place(record, 52, 10, r.checkTime);
    place(record, 72, 10, r.sampleName);
    record[82] = '\n';
    return record;
}

void PlateReaderSim::sendPlate(const QByteArray &frame)
{
    ++platesSent_;
    peer_.write(frame);
}

qsizetype PlateReaderSim::respond(const QByteArray &pending)
{
    switch (reader_) {
    case Reader::MK3: {
        // The terminator is built with an explicit length because it starts with a NUL; neither it
        // nor anything after it is recorded with the command.
        const qsizetype end = pending.indexOf(QByteArray("\x00\x0A", 2));
        if (end < 0)
            return 0;
        const QByteArray command = pending.left(end);
        commands_ << command;
        if (command == "P")
            sendPlate(mk3PlateText(plate_));
        else
            peer_.write("OK\r\n");
        return end + 2;
    }
    case Reader::DNM9602:
    case Reader::DNM9602OLD: {
        // Five bytes are needed before deciding. An unknown 5-byte prefix gives up a single byte,
        // so a command that starts later in the stream is still found.
        if (pending.size() < 5)
            return 0;
        const bool old = reader_ == Reader::DNM9602OLD;
        const QByteArray command = pending.left(5);
        if (command == (old ? "cala@" : "zhuoi")) {
            commands_ << command;
            // While reads are to be ignored, each read is recorded but unanswered, and it uses up
            // one count.
            if (ignoredReads_ > 0)
                --ignoredReads_;
            else
                sendPlate(dnm9602PlateFrame(plate_, old ? "yesaok" : "yesook"));
            return 5;
        }
        if (command == (old ? "calb@" : "zhu9i")) {
            commands_ << command;
            peer_.write(old ? "yesbok" : "yes9ok");
            return 5;
        }
        return 1;
    }
    case Reader::HZTM96H: {
        // Only 07 or 08 starts an 11-byte command; every command is recorded, but only 08 gets the
        // plate.
        if (pending[0] != 0x07 && pending[0] != 0x08)
            return 1;
        if (pending.size() < 11)
            return 0;
        commands_ << pending.left(11);
        if (pending[0] == 0x08)
            sendPlate(hztm96hPlateFrame(plate_));
        return 11;
    }
    case Reader::SF510: {
        if (pending[0] != 0x3D)
            return 1;
        if (pending.size() < 214)
            return 0;
        const QByteArray frame = pending.left(214);
        commands_ << frame;
        // Frames are told apart by bytes 3 and 4. A read mode frame (byte 3 = 05) stores byte 4
        // and is answered with every reference at 65520, the reference sf510RawCounts assumes.
        // Other frames are recorded but get no answer.
        if (frame[3] == 0x09 && frame[4] == 0x01) {
            peer_.write(sf510Frame(0x02, 0x09));
        } else if (frame[3] == 0x03) {
            peer_.write(sf510Frame(0x02, 0x03));
        } else if (frame[3] == 0x05) {
            sf510Mode_ = uint8_t(frame[4]);
            std::array<int, 8> references;
            references.fill(65520);
            sendPlate(sf510PlateFrame(references, sf510RawCounts(plate_)));
        }
        return 214;
    }
    case Reader::KHBSt360: {
        // Everything up to and including the first ')' is one command, and any such command gets
        // the plate.
        const qsizetype end = pending.indexOf(')');
        if (end < 0)
            return 0;
        commands_ << pending.left(end + 1);
        sendPlate(khbPlateText(plate_));
        return end + 1;
    }
    case Reader::NORVEXM96: break;
    }
    // NORVEXM96 consumes all pending bytes and answers nothing.
    return pending.size();
}
