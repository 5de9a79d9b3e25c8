/*
 * Reads a BIFF5 or BIFF8 workbook stream and writes the lines described in the header.
 * RecordStream cuts the bytes into records, joining each run of CONTINUE records onto the record
 * before it and noting where each one began. Fields reads little-endian values from one joined
 * record and uses those breaks so that a string split across CONTINUE records picks up the new
 * option byte. Workbook first walks the globals up to their first EOF, collecting the code page,
 * date system, sheet entries, shared strings and formats. It then writes the header lines and
 * seeks to each worksheet's BOF for its cells; any refusal returns a Result with no lines.
 */
#include "platform/xls/BiffWorkbook.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace Biff {

namespace {

// Record types (MS-XLS 2.3).
enum : std::uint16_t {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

// The first two bytes of the opening BOF; only these two versions are accepted, and the choice
// decides how every string is read.
constexpr std::uint16_t VersionBiff8 = 0x0600;
constexpr std::uint16_t VersionBiff5 = 0x0500;

// One record with the CONTINUE records that follow it joined on; `breaks` holds where each of them begins, as a
// text cut by a CONTINUE goes on there after an option byte of its own.
struct Record {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::size_t> breaks;
};

class RecordStream
{
public:
    explicit RecordStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    void seek(std::size_t at) { pos_ = at; }
    // False at the end of the stream or at a record cut short by it.
    bool next(Record &record)
    {
        std::uint16_t type = 0, length = 0;
        if (!header(type, length))
            return false;
        record.type = type;
        // header() has already checked that `length` bytes follow the four header bytes, so this
        // range stays inside the span.
        record.data.assign(bytes_.begin() + std::ptrdiff_t(pos_ + 4), bytes_.begin() + std::ptrdiff_t(pos_ + 4 + length));
        record.breaks.clear();
        pos_ += 4 + std::size_t(length);
        // A CONTINUE cut short by the end of the stream stops the joining here; the record so far
        // is still returned, and the next call to next() then fails on that header.
        while (header(type, length) && type == RecContinue) {
            // Example: a record of 8224 bytes followed by a CONTINUE of 100 gives data of 8324
            // bytes and breaks {8224}.
            record.breaks.push_back(record.data.size());
            record.data.insert(record.data.end(), bytes_.begin() + std::ptrdiff_t(pos_ + 4),
                               bytes_.begin() + std::ptrdiff_t(pos_ + 4 + length));
            pos_ += 4 + std::size_t(length);
        }
        return true;
    }

private:
    bool header(std::uint16_t &type, std::uint16_t &length) const
    {
        // The first test guards the subtraction, since seek() may put the position past the end
        // when a sheet entry names an offset outside the stream.
        if (pos_ > bytes_.size() || bytes_.size() - pos_ < 4)
            return false;
        type = std::uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        length = std::uint16_t(bytes_[pos_ + 2] | bytes_[pos_ + 3] << 8);
        // The length is compared with what remains rather than added to the position, so a record
        // claiming more bytes than are left ends the stream instead of being read.
        return bytes_.size() - pos_ - 4 >= length;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Reads the fields of one record; a read past its end yields zeros and marks the reader failed.
class Fields
{
public:
    explicit Fields(const Record &record, std::size_t at = 0) : r_(record), pos_(at) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ >= r_.data.size(); }
    std::uint8_t u8() { return std::uint8_t(take(1)); }
    std::uint16_t u16() { return std::uint16_t(take(2)); }
    std::uint32_t u32() { return std::uint32_t(take(4)); }
    double f64()
    {
        const std::uint64_t bits = take(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void skip(std::size_t n)
    {
        // A skip past the end stops at the end without marking the reader failed; only a later
        // read fails there.
        pos_ = n > r_.data.size() - std::min(pos_, r_.data.size()) ? r_.data.size() : pos_ + n;
        follow();
    }
    // Where a new item of a list starts: an item that begins exactly where a record ended begins in the next.
    void startItem()
    {
        // Uses >= where follow() uses >, so a reader standing exactly on a break moves into the
        // next segment and the item's own header is not taken for a continuation option byte.
        while (segment_ < r_.breaks.size() && pos_ >= r_.breaks[segment_])
            ++segment_;
    }
    // `count` characters of a BIFF8 string, one or two bytes each by `wide`; where they run on into the next
    // CONTINUE, that one starts with an option byte that says their width from there on.
    void chars(std::size_t count, bool wide, std::u16string &out)
    {
        while (count > 0 && !failed_) {
            const std::size_t end = segmentEnd();
            // At the end of a segment the next byte is the option byte of the continuation.
            // Example: 5 narrow characters with 3 left in the segment read 3, then option 0x01,
            // then 2 characters of two bytes each.
            if (pos_ >= end) {
                if (segment_ >= r_.breaks.size() || pos_ >= r_.data.size()) {
                    failed_ = true;
                    return;
                }
                ++segment_;
                wide = r_.data[pos_++] & 1;
                continue;
            }
            const std::size_t width = wide ? 2 : 1;
            const std::size_t available = (end - pos_) / width;
            // One odd byte left for a wide character cannot be read across the break.
            if (available == 0) {  // a character split between records
                failed_ = true;
                return;
            }
            const std::size_t n = std::min(available, count);
            for (std::size_t i = 0; i < n; ++i, pos_ += width)
                out += char16_t(wide ? r_.data[pos_] | r_.data[pos_ + 1] << 8 : r_.data[pos_]);
            count -= n;
        }
    }
    void bytes(std::size_t count, std::string &out)
    {
        // Raw bytes, as BIFF5 texts are; they are not followed across CONTINUE option bytes.
        if (count > r_.data.size() - std::min(pos_, r_.data.size())) {
            failed_ = true;
            return;
        }
        out.assign(reinterpret_cast<const char *>(r_.data.data() + pos_), count);
        pos_ += count;
        follow();
    }

private:
    std::size_t segmentEnd() const { return segment_ < r_.breaks.size() ? r_.breaks[segment_] : r_.data.size(); }
    // Past a break the reader is in the next segment; exactly on one it is still at the end of the last.
    void follow()
    {
        while (segment_ < r_.breaks.size() && pos_ > r_.breaks[segment_])
            ++segment_;
    }
    std::uint64_t take(std::size_t n)
    {
        // Once failed, every later read yields 0. A caller can therefore read all the fields of a
        // record and check failed() once.
        if (failed_ || n > r_.data.size() - std::min(pos_, r_.data.size())) {
            failed_ = true;
            return 0;
        }
        std::uint64_t value = 0;
        // Little-endian: byte i is shifted by 8*i bits.
        for (std::size_t i = 0; i < n; ++i)
            value |= std::uint64_t(r_.data[pos_ + i]) << (8 * i);
        pos_ += n;
        follow();
        return value;
    }

    const Record &r_;
    std::size_t pos_;
    std::size_t segment_ = 0;
    bool failed_ = false;
};

// Encodes one code point in one to four UTF-8 bytes; callers pass at most U+10FFFF from utf8() and
// below U+0100 from the Latin-1 path.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 as BIFF8 stores it; a surrogate without its pair becomes U+FFFD.
std::string utf8(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

// Charset names for g_convert; any code page not listed becomes "CP" and its number, e.g. 1251
// gives "CP1251".
std::string charsetOf(std::uint16_t codePage)
{
    switch (codePage) {
    case 367: return "ASCII";
    case 1200: return "ISO-8859-1";  // Gnumeric's Excel 95 files name UTF-16 and hold one byte a character
    case 10000:
    case 32768: return "MACINTOSH";
    case 32769: return "CP1252";
    default: return "CP" + std::to_string(codePage);
    }
}

class Workbook
{
public:
    // The span does not own the bytes, so the stream must outlive this Workbook.
    Workbook(std::span<const std::uint8_t> stream, long maxCells) : stream_(stream), maxCells_(maxCells) {}

    // The globals are read first because the sheet offsets, shared strings and formats all come
    // from them. The lines are built in out_ and moved into the result only once every sheet has
    // been read.
    Result read()
    {
        if (!readGlobals())
            return std::move(result_);
        out_ = "quillfield-xls 1\n1904 ";
        out_ += date1904_ ? "1\n" : "0\n";
        // One X line per XF record, in their order, so a cell's xf number is its position here; a
        // format id with no FORMAT record is written with an empty code.
        for (const std::uint16_t format : xfFormats_) {
            out_ += "X " + std::to_string(format) + ' ';
            const auto code = formats_.find(format);
            text(code == formats_.end() ? std::string() : code->second);
            out_ += '\n';
        }
        for (const Sheet &sheet : sheets_) {
            out_ += sheet.type == 0 ? "S w " : "S o ";
            text(sheet.name);
            out_ += '\n';
            // Only worksheets (type 0) are read for cells; other sheets get only their S line.
            if (sheet.type == 0 && !readSheet(sheet))
                return std::move(result_);
        }
        out_ += "end\n";
        result_.status = Result::Read;
        result_.lines = std::move(out_);
        return std::move(result_);
    }

private:
    struct Sheet {
        std::uint32_t position = 0;
        std::uint8_t type = 0;
        std::string name;
    };

    // Returns false so callers can write `return refuse(...)` or `ok || refuse(...)`.
    bool refuse(const std::string &reason)
    {
        result_.status = Result::Refused;
        result_.reason = reason;
        return false;
    }

    // A text of BIFF5, in the workbook's code page.
    std::string codePageText(const std::string &bytes) const
    {
        // Bytes iconv cannot convert become "?"; a null result sends the bytes through the Latin-1
        // path below.
        if (gchar *converted = g_convert_with_fallback(bytes.data(), gssize(bytes.size()), "UTF-8",
                                                       charsetOf(codePage_).c_str(), "?", nullptr, nullptr, nullptr)) {
            std::string text(converted);
            g_free(converted);
            return text;
        }
        std::string latin1;  // a code page iconv does not know
        for (const char c : bytes)
            appendUtf8(latin1, char32_t(std::uint8_t(c)));
        return latin1;
    }

    // A string whose character count is `countBytes` wide: BIFF8 with its option byte, BIFF5 in the code page.
    std::string string(Fields &f, int countBytes)
    {
        // A sheet name has a one-byte count in both versions, a format code has a two-byte count
        // in BIFF8 and one-byte in BIFF5, and a cell text has two.
        const std::size_t count = countBytes == 1 ? f.u8() : f.u16();
        if (biff8_) {
            const std::uint8_t options = f.u8();
            std::u16string chars;
            f.chars(count, options & 1, chars);
            return utf8(chars);
        }
        std::string bytes;
        f.bytes(count, bytes);
        return codePageText(bytes);
    }

    // Each item has a two-byte count, then an option byte whose bit 0x01 means two-byte
    // characters. Bit 0x08 adds a two-byte count of four-byte formatting runs, and bit 0x04 a
    // four-byte length of extra data after them.
    bool readSharedStrings(const Record &record)
    {
        Fields f(record);
        // The first count is read only to step past it.
        f.u32();  // references in the workbook
        const std::uint32_t unique = f.u32();
        for (std::uint32_t i = 0; i < unique && !f.failed(); ++i) {
            f.startItem();
            // An item list that ends early keeps the strings read so far; a LABELSST naming one
            // past them is refused in readSheet.
            if (f.atEnd())
                break;  // fewer than announced
            const std::size_t count = f.u16();
            const std::uint8_t options = f.u8();
            const std::size_t runs = options & 0x08 ? f.u16() : 0;
            const std::size_t extension = options & 0x04 ? f.u32() : 0;
            std::u16string chars;
            f.chars(count, options & 1, chars);
            f.skip(4 * runs);  // formatting runs and phonetic text are no part of the text
            f.skip(extension);
            // A string cut short is not stored; the loop then ends and the table is refused.
            if (!f.failed())
                sst_.push_back(utf8(chars));
        }
        return !f.failed() || refuse("the shared strings are cut short");
    }

    bool readGlobals()
    {
        RecordStream records(stream_);
        Record r;
        // The globals must open with a BOF long enough to hold its version field.
        if (!records.next(r) || r.type != RecBof || r.data.size() < 4)
            return refuse("no workbook records");
        const std::uint16_t version = std::uint16_t(r.data[0] | r.data[1] << 8);
        if (version != VersionBiff8 && version != VersionBiff5)
            return refuse("BIFF version " + std::to_string(version) + " is not read");
        biff8_ = version == VersionBiff8;
        // Before any CODEPAGE record, BIFF5 texts are taken as 1252; BIFF8 texts are UTF-16 and
        // never use the code page.
        codePage_ = biff8_ ? 1200 : 1252;
        // The globals end at their first EOF; a stream that runs out before it is refused after
        // the loop.
        while (records.next(r)) {
            Fields f(r);
            switch (r.type) {
            case RecEof:
                return true;
            case RecFilePass:
                return refuse("the workbook is encrypted");
            case RecCodePage:
                codePage_ = f.u16();
                break;
            case RecDateMode:
                date1904_ = f.u16() == 1;
                break;
            case RecBoundSheet: {
                Sheet sheet;
                sheet.position = f.u32();
                f.u8();  // visibility
                sheet.type = f.u8();
                sheet.name = string(f, 1);
                if (f.failed())
                    return refuse("a sheet entry is cut short");
                sheets_.push_back(std::move(sheet));
                break;
            }
            case RecSst:
                // Only BIFF8 has a shared string table; in BIFF5 the record is passed over.
                if (biff8_ && !readSharedStrings(r))
                    return false;
                break;
            case RecFormat: {
                const std::uint16_t id = f.u16();
                std::string code = string(f, biff8_ ? 2 : 1);
                if (!f.failed())
                    formats_[id] = std::move(code);
                break;
            }
            case RecXf:
                f.u16();  // font
                xfFormats_.push_back(f.u16());
                break;
            default:
                break;
            }
        }
        return refuse("the workbook records are cut short");
    }

    // Example: the text a\b followed by a newline is written as a\\b\n, so each line stays one
    // line.
    void text(std::string_view value)
    {
        for (const char c : value) {
            if (c == '\\')
                out_ += "\\\\";
            else if (c == '\n')
                out_ += "\\n";
            else
                out_ += c;
        }
    }

    bool cell(std::uint16_t row, std::uint16_t column, std::uint16_t xf, char kind, std::string_view value)
    {
        // Counts cells across all sheets; the cell after the maxCells-th sets TooManyCells and the
        // read returns with no lines.
        if (++cells_ > maxCells_) {
            result_.status = Result::TooManyCells;
            return false;
        }
        out_ += "C " + std::to_string(row) + ' ' + std::to_string(column) + ' ' + std::to_string(xf) + ' ' + kind + ' ';
        text(value);
        out_ += '\n';
        return true;
    }

    bool number(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value)
    {
        // NaN and infinities are refused, as the lines carry only finite numbers.
        if (!std::isfinite(value))
            return refuse("a number cell holds no number");
        char buffer[32];
        // Plain to_chars gives the shortest form that reads back to the same double, e.g. 0.1 as
        // "0.1" and 1e21 as "1e+21".
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest exact form
        return cell(row, column, xf, 'n', std::string_view(buffer, std::size_t(written.ptr - buffer)));
    }

    // Bit 1 marks a signed 30-bit integer in the upper bits, otherwise the upper 30 bits are the
    // high word of a double. Bit 0 divides by 100. Examples: 0x0E gives 3, 0x0F gives 0.03,
    // 0x3FF00000 gives 1.0.
    static double rkNumber(std::uint32_t rk)
    {
        double value;
        if (rk & 2) {
            value = double(std::int32_t(rk) >> 2);
        } else {
            const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return rk & 1 ? value / 100 : value;
    }

    // Any code not listed, 0x2A among them, is written as #N/A.
    static std::string_view errorText(std::uint8_t code)
    {
        switch (code) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        case 0x2B: return "#GETTING_DATA";
        default: return "#N/A";
        }
    }

    // Starts at the sheet's offset from its BOUNDSHEET entry. Every BOF deepens and every EOF ends
    // one sub-stream, and cells are taken only at depth 1, the sheet's own level.
    bool readSheet(const Sheet &sheet)
    {
        RecordStream records(stream_);
        records.seek(sheet.position);
        Record r;
        if (!records.next(r) || r.type != RecBof)
            return refuse("sheet \"" + sheet.name + "\" cannot be found");
        // A formula with a text result: the text follows in a STRING record.
        struct Pending {
            std::uint16_t row, column, xf;
        };
        std::optional<Pending> pending;
        int depth = 1;  // charts inside a sheet are sub-streams of their own
        while (depth > 0) {
            if (!records.next(r))
                return refuse("sheet \"" + sheet.name + "\" is cut short");
            if (r.type == RecBof) {
                ++depth;
                continue;
            }
            if (r.type == RecEof) {
                --depth;
                continue;
            }
            if (depth != 1)
                continue;
            Fields f(r);
            bool ok = true;
            switch (r.type) {
            case RecNumber: {
                const std::uint16_t row = f.u16(), column = f.u16(), xf = f.u16();
                const double value = f.f64();
                // A record cut short leaves ok true here, so the refusal after the switch reports
                // it.
                ok = f.failed() || number(row, column, xf, value);
                break;
            }
            case RecRk: {
                const std::uint16_t row = f.u16(), column = f.u16(), xf = f.u16();
                const std::uint32_t rk = f.u32();
                ok = f.failed() || number(row, column, xf, rkNumber(rk));
                break;
            }
            case RecMulRk: {
                const std::uint16_t row = f.u16(), first = f.u16();
                // Row and first column take four bytes, each cell an (xf, rk) pair of six, and the
                // last column two more. Example: three cells make 4 + 18 + 2 = 24 bytes, and (24 -
                // 6) / 6 = 3.
                const std::size_t count = r.data.size() >= 6 ? (r.data.size() - 6) / 6 : 0;
                for (std::size_t i = 0; i < count && ok; ++i) {
                    const std::uint16_t xf = f.u16();
                    const std::uint32_t rk = f.u32();
                    // A column past 0xFFFF ends the record's cells rather than wrapping to 0.
                    if (first + i > 0xFFFF)
                        break;
                    ok = number(row, std::uint16_t(first + i), xf, rkNumber(rk));
                }
                break;
            }
            case RecLabelSst: {
                const std::uint16_t row = f.u16(), column = f.u16(), xf = f.u16();
                const std::uint32_t index = f.u32();
                // The break leads to the refusal after the switch.
                if (f.failed())
                    break;
                if (index >= sst_.size())
                    return refuse("a cell names a shared string that is not there");
                ok = cell(row, column, xf, 't', sst_[index]);
                break;
            }
            case RecLabel:
            case RecRString: {
                const std::uint16_t row = f.u16(), column = f.u16(), xf = f.u16();
                const std::string value = string(f, 2);
                ok = f.failed() || cell(row, column, xf, 't', value);
                break;
            }
            case RecBoolErr: {
                const std::uint16_t row = f.u16(), column = f.u16(), xf = f.u16();
                const std::uint8_t value = f.u8(), isError = f.u8();
                if (!f.failed())
                    ok = isError ? cell(row, column, xf, 'e', errorText(value))
                                 : cell(row, column, xf, 'b', value ? "1" : "0");
                break;
            }
            case RecFormula: {
                // The cached result: a number, or a marker 0xFFFF in its last two bytes and the kind in its first.
                pending.reset();
                const std::uint16_t row = f.u16(), column = f.u16(), xf = f.u16();
                if (r.data.size() < 14)
                    return refuse("a formula cell is cut short");
                // Bytes 6 to 13 hold the result. Kind 0 is a text in the following STRING, 1 a
                // truth value and 2 an error code, each at byte 8; any other kind writes no cell.
                if (r.data[12] == 0xFF && r.data[13] == 0xFF) {
                    const std::uint8_t value = r.data[8];
                    switch (r.data[6]) {
                    case 0: pending = Pending{row, column, xf}; break;
                    case 1: ok = cell(row, column, xf, 'b', value ? "1" : "0"); break;
                    case 2: ok = cell(row, column, xf, 'e', errorText(value)); break;
                    default: break;  // an empty text, or no result
                    }
                } else {
                    // After the three u16 reads the reader stands at offset 6, so this reads the
                    // same eight bytes as a double.
                    ok = number(row, column, xf, f.f64());
                }
                break;
            }
            case RecString:
                if (pending) {
                    const std::string value = string(f, 2);
                    // An empty text writes no cell.
                    if (!f.failed() && !value.empty())
                        ok = cell(pending->row, pending->column, pending->xf, 't', value);
                    pending.reset();
                }
                break;
            default:
                break;
            }
            // A record cut short anywhere refuses the whole workbook, not just that cell.
            if (f.failed())
                return refuse("a cell of sheet \"" + sheet.name + "\" is cut short");
            if (!ok)
                return false;
        }
        return true;
    }

    std::span<const std::uint8_t> stream_;
    long maxCells_;
    long cells_ = 0;
    bool biff8_ = true;
    bool date1904_ = false;
    std::uint16_t codePage_ = 1200;
    std::vector<Sheet> sheets_;
    // Indexed by the number in each LABELSST record.
    std::vector<std::string> sst_;
    std::map<std::uint16_t, std::string> formats_;
    // The format id of each XF record in order; a cell's xf number is an index into it.
    std::vector<std::uint16_t> xfFormats_;
    std::string out_;
    Result result_;
};

}  // namespace

// A fresh Workbook for each call, so no state carries over from one stream to the next.
Result ReadWorkbookStream(std::span<const std::uint8_t> stream, long maxCells)
{
    return Workbook(stream, maxCells).read();
}

}  // namespace Biff
